#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/code/CodeFrame.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/WithIterator.h"

#include <utility>

namespace {

constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetLocal = -7;
constexpr int32_t kTargetStackTop = -9;
// pushenv's struct form: the value on top is the struct to run the body on.
constexpr uint32_t kStructForm = 1u << 23;
// popenv's form that leaves the body early.
constexpr uint32_t kLeaveEarly = 0xF0;

// The with-frame on the stack is a guard and the iteration's state: the saved self and other, the
// list of the instances still to come and its cursor. The guard tells a popenv whose pushenv never
// ran from one that ends its body: code that pops what is no with-frame stops.
struct WithFrame {
    uint64_t guard;
    WithIterator iterator;
};
constexpr uint32_t kFrameSize = sizeof(WithFrame);

void SetSelf(VMExecFrame* frame, TVObjectBase* self, TVObjectBase* other) {
    frame->self = self;
    frame->other = other;
    Code_CurrentSelf = self;
}

uint8_t* Begin(uint32_t word, uint8_t* sp, VMExecFrame* frame, const RValue& target) {
    WithIterator iterator = {};
    TVObjectBase* self = frame->self;
    TVObjectBase* other = frame->other;
    const int begun = VM_WithBegin(&iterator, &self, &other, &target);
    // Of two instances the first collected runs first; from three on, the last collected does.
    if (begun == 2 && iterator.list) std::swap(self, iterator.list[1]);
    sp -= kFrameSize;
    Bytecode_Store(sp, WithFrame{VM_WITH_GUARD, iterator});
    SetSelf(frame, self, other);
    if (begun <= 0) {
        // No instance: the body is skipped; its popenv ends the with.
        frame->pc = frame->current + Bytecode_BranchWords(word) * 4;
        frame->instructionIndex = frame->offsetMap[frame->pc / 4];
    }
    return sp;
}

}  // namespace

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    if (word & kStructForm) {
        if (!VM_CanPop(frame, sp, sizeof(RValue))) return sp;
        RValue value = VM_LoadValue(sp);
        sp += sizeof(RValue);
        if (Value_Kind(&value) != VALUE_OBJECT || !value.object) {
            Value_Free(&value);
            VM_Error(frame, "FOo");
            return sp;
        }
        return Begin(word, sp, frame, value);
    }
    if (!VM_CanPop(frame, sp, 4)) return sp;
    const int32_t target = Bytecode_Load<int32_t>(sp);
    sp += 4;
    if (target == kTargetGlobal) {
        VM_Error(frame, "Cannot use global in with statement");
        return sp;
    }
    if (target == kTargetLocal) {
        VM_Error(frame, "Cannot use local in with statement");
        return sp;
    }
    if (target != kTargetStackTop) return Begin(word, sp, frame, VM_Real(target));
    if (!VM_CanPop(frame, sp, sizeof(RValue))) return sp;
    RValue value = VM_LoadValue(sp);
    sp += sizeof(RValue);
    uint8_t* result = Begin(word, sp, frame, value);
    Value_Free(&value);
    return result;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    if (!VM_CanPop(frame, sp, kFrameSize)) return sp;
    WithFrame with = Bytecode_Load<WithFrame>(sp);
    if (with.guard != VM_WITH_GUARD) {
        VM_Error(frame, "popenv at %d in %s has no with-frame to end", frame->current, frame->name ? frame->name : "");
        return sp;
    }
    WithIterator& iterator = with.iterator;
    TVObjectBase* self = frame->self;
    TVObjectBase* other = frame->other;
    if (((word >> 16) & 0xff) != kLeaveEarly && VM_WithNext(&iterator, &self)) {
        Bytecode_Store(sp, with);
        SetSelf(frame, self, other);
        frame->pc = frame->current + Bytecode_BranchWords(word) * 4;
        frame->instructionIndex = frame->offsetMap[frame->pc / 4];
        return sp;
    }
    VM_WithEnd(&iterator, &self, &other);
    SetSelf(frame, self, other);
    return sp + kFrameSize;
}
