// Stacks, queues and priority queues: the shared shape (create, destroy, clear, copy, size, empty,
// write, read) and how values go in and come out of each. None takes DsMutex.

#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "functions/DSBuiltinShapes.h"
#include "functions/DSBuiltins.h"

namespace {

// Pushes the arguments after the handle in order, so the last ends on top. Without any, or with a
// bad handle, the handle is reported.
void ds_stack_push(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Looks the handle up in the table itself, so that one test covers both a bad handle and a
    // call without values. DS_NO_STRUCTURE is then reported from here, and nothing is pushed.
    CDS_Stack* stack = DS_StackTable.Get(Value_GetArgInt32(args, 0));
    if (argc < 2 || !stack) {
        Error_ReportText(DS_NO_STRUCTURE);
        return;
    }
    // Index 0 is the handle, so the values start at 1. For ds_stack_push(s, 4, 9) argc is 3: 4
    // goes in first, then 9, and the next pop gives 9.
    for (int i = 1; i < argc; ++i) stack->Push(&args[i]);
}

// The popped value moves into the result with its reference.
void ds_stack_pop(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_Stack* stack = DS_ArgStructure<CDS_Stack>(args);
    if (!stack) return;
    // A plain assignment, not Value_Assign: the slot has left the stack, so its reference passes
    // to the result. When Pop gives null, the result stays as the caller prepared it.
    if (const RValue* top = stack->Pop()) result = *top;
}

// Unlike a pop, the value stays on the stack, so the result gets its own copy through
// Value_Assign. A bad handle and a null top both end in the same null test and leave the result
// untouched.
void ds_stack_top(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Stack* stack = DS_ArgStructure<CDS_Stack>(args);
    if (const RValue* top = stack ? stack->Top() : nullptr) Value_Assign(&result, top);
}

// With the handle alone: nothing, silently.
void ds_queue_enqueue(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CDS_Queue* queue = DS_ArgStructure<CDS_Queue>(args);
    if (!queue) return;
    // Each value is enqueued on its own in argument order, so for ds_queue_enqueue(q, 1, 2) the 1
    // is ahead of the 2.
    for (int i = 1; i < argc; ++i) queue->Enqueue(&args[i]);
}

// The head value moves into the result; the queue keeps no reference to it.
void ds_queue_dequeue(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Dequeue writes into the result itself, so no assignment follows here; adding one would
    // handle the reference twice.
    if (CDS_Queue* queue = DS_ArgStructure<CDS_Queue>(args)) queue->Dequeue(&result);
}

// One body serves ds_queue_head and ds_queue_tail: the table picks the member at compile time. The
// value remains in the queue, which is why it is assigned and not moved as in ds_queue_dequeue.
template <RValue* (CDS_Queue::*end)() const>
void QueueEnd(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Queue* queue = DS_ArgStructure<CDS_Queue>(args);
    if (const RValue* value = queue ? (queue->*end)() : nullptr) Value_Assign(&result, value);
}

// Argument 1 is the value and argument 2 its priority; ds_priority_change_priority takes them in
// the same order. Neither index is checked here, so the count of 3 in the table must stay in step
// with the body.
void ds_priority_add(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args)) priority->Add(&args[1], &args[2]);
}

// The entry is named by its value, not by a position or its old priority. Nothing is written to
// the result, so a script learns nothing from the call about whether the value was there.
void ds_priority_change_priority(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args)) priority->ChangePriority(&args[1], &args[2]);
}

// Looks up by value and gives the priority stored with it. Null from the lookup leaves the result
// untouched.
void ds_priority_find_priority(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args);
    if (const RValue* found = priority ? priority->FindPriority(&args[1]) : nullptr) Value_Assign(&result, found);
}

// Deletes by value, where PriorityDelete takes the entry at one end of the order and hands its
// value back; this one returns nothing.
void ds_priority_delete_value(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args)) priority->DeleteValue(&args[1]);
}

// Shared by ds_priority_find_min and ds_priority_find_max. The entry stays in the queue, so its
// value is assigned to the result instead of being moved.
template <RValue* (CDS_Priority::*find)() const>
void PriorityFind(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args);
    if (const RValue* found = priority ? (priority->*find)() : nullptr) Value_Assign(&result, found);
}

// Real 0 for an empty queue, where the finds give undefined.
template <void (CDS_Priority::*remove)(RValue*)>
void PriorityDelete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Stored before the handle is looked up, so a bad handle gives 0 as well. The chosen member
    // then receives the same result to overwrite.
    Value_SetReal(&result, 0.0);
    if (CDS_Priority* priority = DS_ArgStructure<CDS_Priority>(args)) (priority->*remove)(&result);
}

// The last number of a record is its argument count; ds_stack_push has -1 and relies on argc
// instead. The shared operations are instances of the DS_ templates, so only push, pop and top
// have bodies here.
constexpr BuiltinFunctionRecord kStackBuiltins[] = {
    {"ds_stack_create", DS_Create<CDS_Stack>, 0},
    {"ds_stack_destroy", DS_Destroy<CDS_Stack>, 1},
    {"ds_stack_clear", DS_Clear<CDS_Stack>, 1},
    {"ds_stack_copy", DS_Copy<CDS_Stack>, 2},
    {"ds_stack_size", DS_Size<CDS_Stack>, 1},
    {"ds_stack_empty", DS_Empty<CDS_Stack>, 1},
    {"ds_stack_push", ds_stack_push, -1},
    {"ds_stack_pop", ds_stack_pop, 1},
    {"ds_stack_top", ds_stack_top, 1},
    {"ds_stack_write", DS_Write<CDS_Stack>, 1},
    {"ds_stack_read", DS_Read<CDS_Stack, DS_LegacyInt>, 2},
};

constexpr BuiltinFunctionRecord kQueueBuiltins[] = {
    {"ds_queue_create", DS_Create<CDS_Queue>, 0},
    {"ds_queue_destroy", DS_Destroy<CDS_Queue>, 1},
    {"ds_queue_clear", DS_Clear<CDS_Queue>, 1},
    {"ds_queue_copy", DS_Copy<CDS_Queue>, 2},
    {"ds_queue_size", DS_Size<CDS_Queue>, 1},
    {"ds_queue_empty", DS_Empty<CDS_Queue>, 1},
    {"ds_queue_enqueue", ds_queue_enqueue, -1},
    {"ds_queue_dequeue", ds_queue_dequeue, 1},
    {"ds_queue_head", QueueEnd<&CDS_Queue::Head>, 1},
    {"ds_queue_tail", QueueEnd<&CDS_Queue::Tail>, 1},
    {"ds_queue_write", DS_Write<CDS_Queue>, 1},
    {"ds_queue_read", DS_Read<CDS_Queue, DS_LegacyInt>, 2},
};

// The minimum and maximum entries differ only in the member pointer given to PriorityDelete or
// PriorityFind, so a change to either template affects both ends.
constexpr BuiltinFunctionRecord kPriorityBuiltins[] = {
    {"ds_priority_create", DS_Create<CDS_Priority>, 0},
    {"ds_priority_destroy", DS_Destroy<CDS_Priority>, 1},
    {"ds_priority_clear", DS_Clear<CDS_Priority>, 1},
    {"ds_priority_copy", DS_Copy<CDS_Priority>, 2},
    {"ds_priority_size", DS_Size<CDS_Priority>, 1},
    {"ds_priority_empty", DS_Empty<CDS_Priority>, 1},
    {"ds_priority_add", ds_priority_add, 3},
    {"ds_priority_change_priority", ds_priority_change_priority, 3},
    {"ds_priority_find_priority", ds_priority_find_priority, 2},
    {"ds_priority_delete_value", ds_priority_delete_value, 2},
    {"ds_priority_delete_min", PriorityDelete<&CDS_Priority::DeleteMin>, 1},
    {"ds_priority_find_min", PriorityFind<&CDS_Priority::FindMin>, 1},
    {"ds_priority_delete_max", PriorityDelete<&CDS_Priority::DeleteMax>, 1},
    {"ds_priority_find_max", PriorityFind<&CDS_Priority::FindMax>, 1},
    {"ds_priority_write", DS_Write<CDS_Priority>, 1},
    {"ds_priority_read", DS_Read<CDS_Priority, DS_LegacyBool>, 2},
};

}  // namespace

// The tables themselves stay in the unnamed namespace and other code reaches them through these
// three spans. A span only points at its array, which lives as long as the program.
const std::span<const BuiltinFunctionRecord> DS_StackBuiltins{kStackBuiltins};
const std::span<const BuiltinFunctionRecord> DS_QueueBuiltins{kQueueBuiltins};
const std::span<const BuiltinFunctionRecord> DS_PriorityBuiltins{kPriorityBuiltins};
