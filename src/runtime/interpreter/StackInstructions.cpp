/*
 * Runs the instructions that push, drop, duplicate and convert items on the interpreter's value
 * stack, together with the 0xFF family that DoPopNull hands to DoBreak. The stack grows towards
 * lower addresses, so sp points at the top item, and each handler returns the sp that the next
 * instruction starts from. Items are packed by size: 4 bytes for an int32, 8 for a string pointer,
 * 16 for an RValue. Writing to a nested array takes several instructions, which pass the container
 * between them in s_arrayContainer; its owner comes from Code_CurrentSelf, which setowner changes.
 */
#include "runtime/interpreter/VMDebug.h"
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VariableReference.h"
#include "runtime/interpreter/CodeRecords.h"

#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/values/Array.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kScopeLocal = -7;
// The member of a function object that says its static variables were set up.
constexpr int32_t kStaticsReadyId = 99999;
// Exclusive limit, tested by chkindex alone: 31999 passes and 32000 is an error.
constexpr int32_t kMaxArrayIndex = 32000;

// The array whose element the 0xFF family is setting up, and its saved copy.
RefDynamicArrayOfRValue* s_arrayContainer = nullptr;
// There is one place for saving, not a stack: a second save before the restore overwrites the
// first.
RefDynamicArrayOfRValue* s_savedArrayContainer = nullptr;

// Makes no check for room; the caller must go on with the returned pointer, which lies 4 bytes
// lower.
uint8_t* PushInt(uint8_t* sp, int32_t value) {
    sp -= 4;
    Bytecode_Store(sp, value);
    return sp;
}

// A string item: a pointer to a new record holding one reference.
CountedString* NewStringRecord(const char* text) {
    RValue value;
    Value_InitString(&value, text ? text : "");
    return value.str;
}

// A string item is a bare pointer without flags or kind, so an RValue is built around it for
// Value_Free to drop its reference.
void ReleaseStringItem(const uint8_t* at) {
    RValue value;
    value.str = Bytecode_Load<CountedString*>(at);
    value.flags = 0;
    value.kind = VALUE_STRING;
    Value_Free(&value);
}

// A member of the locals or global object for push.l and push.g: null when absent or unset.
const RValue* SetMember(TVObjectBase* object, int32_t id) {
    if (!object) return nullptr;
    // The unsigned comparison sends a negative id to FindMember as well, instead of letting it
    // index the slots.
    const RValue* member = object->slots && uint32_t(id) < object->slotCount ? &object->slots[id] : object->FindMember(id);
    return member && Value_Kind(member) != VALUE_UNSET ? member : nullptr;
}

// When the member is absent or unset, the error is raised and sp comes back unchanged, with
// nothing pushed. The scope serves only to find the name for that message.
uint8_t* PushMember(uint8_t* sp, const uint8_t* operand, VMExecFrame* frame, TVObjectBase* object, int32_t scope,
                    const char* format) {
    const int32_t id = int32_t(Bytecode_Load<uint32_t>(operand) & VARIABLE_ID_MASK);
    const RValue* member = SetMember(object, id);
    if (!member) {
        const char* name = Variable_GetName(scope, id);
        VM_Error(frame, format, name ? name : "<unknown>", id);
        return sp;
    }
    // The stack gets a copy of its own, so that a later pop can free it without releasing what the
    // member holds.
    RValue copy;
    Value_InitCopy(&copy, member);
    sp -= sizeof(RValue);
    VM_StoreValue(sp, copy);
    return sp;
}

// The value that a reference on the stack (kind ptr) leads to, or the value itself.
RValue* Referenced(RValue* value) {
    return Value_Kind(value) == VALUE_PTR && value->ptr ? static_cast<RValue*>(value->ptr) : value;
}

// Takes a 4-byte index from the top and an array, or a reference to one, from below it. The
// element is written over the array's place, so the stack shrinks by just 4 bytes.
uint8_t* DoPushArrayElement(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_CanPop(frame, sp, 4 + sizeof(RValue))) return sp;
    const int32_t index = Bytecode_Load<int32_t>(sp);
    sp += 4;
    RValue holder = VM_LoadValue(sp);
    RValue* array = Referenced(&holder);
    RValue element;
    Value_InitUnset(&element);
    // The error record is shared, so it is cleared first; otherwise an earlier failure could be
    // reported as this one's.
    Array_IndexError.set = false;
    if (!Array_GetElement(&element, array, Code_CurrentSelf, index, false, false) && Array_IndexError.set)
        Error_Report("Variable Index [%d] out of range [%d]", Array_IndexError.index, Array_IndexError.length);
    // Only an array that lay on the stack itself is released, and only after the element was read
    // from it. Behind a reference, the cell belongs to someone else.
    if (array == &holder) Value_Free(&holder);
    VM_StoreValue(sp, element);
    return sp;
}

// Pops 36 bytes: the index on top (4), then the reference to the array's cell (16), then the value
// to store (16).
uint8_t* DoPopArrayElement(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_CanPop(frame, sp, 4 + 2 * sizeof(RValue))) return sp;
    const int32_t index = Bytecode_Load<int32_t>(sp);
    RValue reference = VM_LoadValue(sp + 4);
    RValue value = VM_LoadValue(sp + 4 + sizeof(RValue));
    sp += 4 + 2 * sizeof(RValue);
    if (Value_Kind(&reference) != VALUE_PTR || !reference.ptr) {
        Value_Free(&reference);
        Value_Free(&value);
        Error_Report("Array setup incorrect");
        return sp;
    }
    Array_IndexError.set = false;
    {
        // The container that DoPushArrayContainer left is the owner during this store; it is
        // cleared right after, so that it does not carry over to an unrelated one.
        GCOwnerScope owner(s_arrayContainer);
        Array_SetValue(static_cast<RValue*>(reference.ptr), &value, Code_CurrentSelf, index);
    }
    s_arrayContainer = nullptr;
    Value_Free(&value);
    if (Array_IndexError.set)
        Error_Report("Variable Index [%d] out of range [%d]", Array_IndexError.index, Array_IndexError.length);
    return sp;
}

// One step down into a nested array that is being written: replaces index and array by a reference
// to the element, which the next such step or DoPopArrayElement then takes as its array.
uint8_t* DoPushArrayContainer(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_CanPop(frame, sp, 4 + sizeof(RValue))) return sp;
    const int32_t index = Bytecode_Load<int32_t>(sp);
    sp += 4;
    RValue holder = VM_LoadValue(sp);
    RValue* cell = Referenced(&holder);
    if (Value_Kind(cell) != VALUE_ARRAY) {
        Error_Report("variable is not an array");
        return sp;
    }
    RefDynamicArrayOfRValue* array = cell->array;
    if (!array || index < 0) {
        Error_Report("Variable Index [%d] out of range [%d]", index, array ? array->length : 0);
        return sp;
    }
    if (!array->owner) array->owner = Code_CurrentSelf;
    // Grows the array before ItemAt asks for the element: with length 3 and index 5 it is resized
    // to 6.
    if (index >= array->length) array->Resize(index + 1);
    RValue* element = array->ItemAt(index);
    // An element that is no array yet gives up its old value for a new empty array, so that the
    // next index has something to go into. The write barrier comes after the store, once the link
    // it reports exists.
    if (Value_Kind(element) != VALUE_ARRAY) {
        Value_Free(element);
        Value_InitArray(element, Array_Create());
        GC_WriteBarrier(array, element->array, element);
    }
    if (cell == &holder) Value_Free(&holder);
    RValue reference;
    reference.ptr = element;
    reference.flags = 0;
    reference.kind = VALUE_PTR;
    VM_StoreValue(sp, reference);
    s_arrayContainer = array;
    return sp;
}

// The signed low 16 bits of the word choose the operation, so 0xffff is -1, chkindex.
uint8_t* DoBreak(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    switch (Bytecode_Short(word)) {
    case -1: {  // chkindex
        // The index is only looked at and stays on the stack for the instruction that uses it.
        if (!VM_CanPop(frame, sp, 4)) return sp;
        const int32_t index = Bytecode_Load<int32_t>(sp);
        if (index < 0) VM_Error(frame, "Array index must be positive");
        else if (index >= kMaxArrayIndex) VM_Error(frame, "Array index must be < %d", kMaxArrayIndex);
        return sp;
    }
    case -2:
        return DoPushArrayElement(sp, frame);
    case -3:
        return DoPopArrayElement(sp, frame);
    case -4:
        return DoPushArrayContainer(sp, frame);
    case -5:  // setowner
        if (!VM_CanPop(frame, sp, 4)) return sp;
        Code_CurrentSelf = reinterpret_cast<TVObjectBase*>(intptr_t(Bytecode_Load<int32_t>(sp)));
        return sp + 4;
    case -6: {  // isstaticok
        // Pushes 1 once setstatic has run for this function and 0 before, or when the frame has no
        // function object.
        TVObjectBase* function = frame->code ? frame->code->GetFunctionObject() : nullptr;
        const RValue* ready = function ? SetMember(function, kStaticsReadyId) : nullptr;
        return PushInt(sp, ready != nullptr);
    }
    case -7:  // setstatic
        if (TVObjectBase* function = frame->code ? frame->code->GetFunctionObject() : nullptr) {
            GCOwnerScope owner(function);
            Value_SetReal(function->GetOrAddMember(kStaticsReadyId), 1.0);
        }
        return sp;
    case -8:
        s_savedArrayContainer = s_arrayContainer;
        return sp;
    case -9:
        s_arrayContainer = s_savedArrayContainer;
        s_savedArrayContainer = nullptr;
        return sp;
    case 0:  // a breakpoint
        return VM_DoBreakpoint(sp, frame);
    case -10: {  // nullish test of the value on top, which stays
        if (!VM_CanPop(frame, sp, sizeof(RValue))) return sp;
        const RValue value = VM_LoadValue(sp);
        // A null pointer and undefined count; an unset value does not. The int32 answer goes on
        // top of the tested value.
        const bool nullish = Value_Kind(&value) == VALUE_PTR ? value.ptr == nullptr : Value_Kind(&value) == VALUE_UNDEFINED;
        return PushInt(sp, nullish);
    }
    default:
        VM_Error(frame, "Unhandled break instruction %08x", uint32_t(uint16_t(word & 0xffff)));
        return sp;
    }
}

// Copies the top k items of one type (dup without bit 15).
uint8_t* DuplicateItems(uint32_t type, uint32_t count, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t size = VM_ItemSize(type);
    if (size == 0) return sp;
    const uint64_t bytes = uint64_t(count) * size;
    if (!VM_CanPop(frame, sp, bytes)) return sp;
    // Making room may give back another sp, so the address of the copies is worked out only
    // afterwards.
    sp = VM_EnsureStack(frame, sp, uint32_t(bytes));
    if (frame->stopped) return sp;
    uint8_t* copies = sp - bytes;
    std::memcpy(copies, sp, bytes);
    // The bytes copied above share their references with the originals. Each variable or string
    // copy is therefore given a reference of its own, as both items will be released separately.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* item = copies + uint64_t(i) * size;
        if (type == TYPE_VARIABLE) {
            RValue copy;
            const RValue original = VM_LoadValue(item);
            Value_InitCopy(&copy, &original);
            VM_StoreValue(item, copy);
        } else if (type == TYPE_STRING) {
            const CountedString* original = Bytecode_Load<CountedString*>(item);
            Bytecode_Store(item, NewStringRecord(original ? original->text : nullptr));
        }
    }
    return copies;
}

}  // namespace

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const uint32_t type = Bytecode_Type1(word);
    // Variables and shorts are handled before the operand check: a short sits in the instruction
    // word itself, sign-extended to an int32.
    if (type == TYPE_VARIABLE) return VM_PushVariable(word, sp, operand, frame);
    if (type == TYPE_SHORT) return PushInt(sp, Bytecode_Short(word));
    if (!(word & INSTRUCTION_HAS_OPERAND)) {
        VM_Error(frame, "Push :: Execution Error - Instruction malformed");
        return sp;
    }
    switch (type) {
    case TYPE_DOUBLE:
    case TYPE_INT64:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case TYPE_FLOAT:
    case TYPE_INT32:
    case TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case TYPE_STRING:
        sp -= 8;
        Bytecode_Store(sp, NewStringRecord(CodeRecords_String(Bytecode_Load<uint32_t>(operand))));
        return sp;
    case TYPE_DEBUG_STRING: {
        // The string constants of a debugger's expression, while it runs; none otherwise.
        const uint32_t index = Bytecode_Load<uint32_t>(operand);
        // The 8 bytes are taken even when there is no such string, so the item has the size that
        // later instructions expect; it then holds a null pointer.
        sp -= 8;
        Bytecode_Store(sp, VM_DebugStrings && index < VM_DebugStrings->size()
                               ? NewStringRecord((*VM_DebugStrings)[index].c_str())
                               : static_cast<CountedString*>(nullptr));
        return sp;
    }
    default:
        VM_Error(frame, "Push :: Execution Error - Instruction malformed");
        return sp;
    }
}

uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame*) { return PushInt(sp, Bytecode_Short(word)); }

uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    return PushMember(sp, operand, frame, frame->locals, kScopeLocal, "local variable %s(%d) not set before reading it.");
}

uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    return PushMember(sp, operand, frame, g_GlobalObject, -5,
                      "global variable name '%s' index (%d) not set before reading it.");
}

uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const int32_t id = int32_t(Bytecode_Load<uint32_t>(operand) & VARIABLE_ID_MASK);
    if (id >= Variable_BuiltIn_Count()) {
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltIn_Count());
        return sp;
    }
    // Starts as real 0, so that the push has a defined value even if the getter writes none.
    RValue value = VM_Real(0);
    Variable_BuiltIn_Get(nullptr, id, ARRAY_NO_INDEX, &value);
    sp -= sizeof(RValue);
    VM_StoreValue(sp, value);
    return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    // The last two slots of OpcodeTable both lead here, and the top byte 0xFF tells the break
    // family from a plain pop.
    if (word >= 0xff000000u) return DoBreak(word, sp, frame);
    const uint32_t type = Bytecode_Type1(word);
    const uint32_t size = type == TYPE_DEBUG_STRING ? 0 : VM_ItemSize(type);
    if (!VM_CanPop(frame, sp, size)) return sp;
    if (type == TYPE_VARIABLE) {
        RValue value = VM_LoadValue(sp);
        if (Value_Kind(&value) == VALUE_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        Value_Free(&value);
    } else if (type == TYPE_STRING) {
        ReleaseStringItem(sp);
    }
    return sp + size;
}

// With bit 15 set, nothing is duplicated: the top items, counted by bits 0-10, trade places with
// those below them, counted by bits 11-14. For int32 items, 0x8801 gives 1 and 1, which swaps the
// top two.
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    const uint32_t type = Bytecode_Type1(word);
    if (!(word & 0x8000)) return DuplicateItems(type, (word & 0x7fff) + 1, sp, frame);
    if (type != TYPE_INT32 && type != TYPE_VARIABLE) {
        Error_Report("Argument type %d currently unhandled by DoDup swap mode", int32_t(type));
        return sp;
    }
    const uint32_t size = VM_ItemSize(type);
    const uint32_t moved = (word & 0x7ff) * size;
    const uint32_t passed = ((word >> 11) & 0xf) * size;
    if (!VM_CanPop(frame, sp, uint64_t(moved) + passed)) return sp;
    // The top block is kept aside because the items below slide over it. Items only change places,
    // so no reference needs copying or releasing.
    std::vector<uint8_t> top(sp, sp + moved);
    std::memmove(sp, sp + moved, passed);
    std::memcpy(sp + passed, top.data(), moved);
    return sp;
}

uint8_t* DoConvIntToVar(uint32_t, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    if (!VM_CanPop(frame, sp, 4)) return sp;
    // Read before the store, since the 16-byte value covers the integer's place: its end stays
    // where the integer ended, and sp moves down by 12.
    const int32_t value = Bytecode_Load<int32_t>(sp);
    sp = sp + 4 - sizeof(RValue);
    VM_StoreValue(sp, VM_Real(value));
    return sp;
}
