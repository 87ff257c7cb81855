/*
 * Decodes the variable accesses of stack instructions and reorders stack items for the swap form
 * of pop. The stack grows towards lower addresses, so popping adds to sp, and VM_CanPop checks
 * against the frame's base before bytes are popped. An access that VM_TakeAccess filled owns its
 * target and key until VM_ReleaseAccess frees them.
 */
#include "runtime/interpreter/VariableReference.h"

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"

namespace {
constexpr int32_t kScopeStackTop = -9;
constexpr int32_t kScopeKeyed = -10;
constexpr int32_t kInstanceScopeBase = 100000;
}  // namespace

void VM_ReportUnderflow(VMExecFrame* frame) {
    VM_Error(frame, "Stack underflow in %s at %d: an instruction takes more than the function's stack holds",
             frame->name ? frame->name : "<unknown>", frame->current);
}

uint8_t* VM_TakeAccess(uint32_t word, uint8_t* sp, const uint8_t* operand, bool push, VMExecFrame* frame,
                       VariableAccess* access) {
    *access = VariableAccess();
    access->target = VM_Undefined();
    access->key = VM_Undefined();
    if (!(word & INSTRUCTION_HAS_OPERAND)) {
        access->scope = Bytecode_Short(word);
        return sp;
    }
    const uint32_t reference = Bytecode_Load<uint32_t>(operand);
    access->id = int32_t(reference & VARIABLE_ID_MASK);
    access->asReference = (reference & VARIABLE_AS_REFERENCE) != 0;
    const bool growing = push && (reference & VARIABLE_NO_INDEX) && access->asReference;
    if (!(reference & VARIABLE_NO_INDEX) || growing) {
        if (!VM_CanPop(frame, sp, 4)) return nullptr;
        access->index = Bytecode_Load<int32_t>(sp);
        access->grow = growing;
        sp += 4;
    }
    if (reference & VARIABLE_SCOPE_IN_WORD) {
        access->scope = Bytecode_Short(word);
    } else {
        if (!VM_CanPop(frame, sp, 4)) return nullptr;
        access->scope = Bytecode_Load<int32_t>(sp);
        sp += 4;
    }
    // Added before the scope is tested below, so a scope of -9 with this bit becomes 99991 and
    // pops no target.
    if (reference & VARIABLE_INSTANCE_SCOPE) access->scope += kInstanceScopeBase;
    const int values = access->scope == kScopeStackTop ? 1 : access->scope == kScopeKeyed ? 2 : 0;
    // Both values are checked together before either is loaded, so a failed access owns nothing
    // that needs releasing.
    if (!VM_CanPop(frame, sp, uint64_t(values) * sizeof(RValue))) return nullptr;
    if (values >= 1) {
        access->target = VM_LoadValue(sp);
        sp += sizeof(RValue);
    }
    if (values == 2) {
        access->key = VM_LoadValue(sp);
        sp += sizeof(RValue);
    }
    return sp;
}

void VM_ReleaseAccess(VariableAccess* access) {
    Value_Free(&access->target);
    Value_Free(&access->key);
    access->target = VM_Undefined();
    access->key = VM_Undefined();
}

uint8_t* VM_PopSwap(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t size = VM_ItemSize(Bytecode_Type2(word));
    const int32_t past = int32_t(int8_t(word & 0xff)) * 4;
    const int32_t move = int32_t(int8_t((word >> 8) & 0xff)) * 4;
    if (past < 0 || !VM_CanPop(frame, sp, uint64_t(size) + uint64_t(past))) return sp;
    // The top item goes below the next `past` bytes, which move up to the top.
    uint8_t item[sizeof(RValue)];
    // With a 16-byte item and a low byte of 2, past is 8: bytes 16 to 23 move to the top and the
    // item lands at 8 to 23. The two ranges overlap when past exceeds the item's size, hence
    // memmove.
    std::memcpy(item, sp, size);
    std::memmove(sp, sp + size, size_t(past));
    std::memcpy(sp + past, item, size);
    if (move > 0 && !VM_CanPop(frame, sp, uint64_t(move))) return sp;
    // Growing needs room first, and the move is applied to the pointer that VM_EnsureStack
    // returns.
    if (move < 0) sp = VM_EnsureStack(frame, sp, uint32_t(-move));
    return sp + move;
}
