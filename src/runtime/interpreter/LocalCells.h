#pragma once

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/VMFrame.h"
#include "runtime/interpreter/VariableReference.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The member cell of a local, remembered in the frame by the id: the cells of a member map stay
// where they are until a member is removed or the object is freed, which changes the epoch. Slots
// are read directly, never remembered. With kCreate a missing member is made; else null.
template <bool kCreate>
[[gnu::noinline]] RValue* VM_LocalCellLookUp(VMExecFrame* frame, TVObjectBase* locals, int32_t id) {
    RValue* cell = kCreate ? locals->GetOrAddMember(id) : locals->FindMember(id);
    if (cell) frame->localCells[uint32_t(id) % VM_LOCAL_CELLS] = {locals, cell, id, Object_MemberCellEpoch};
    return cell;
}

template <bool kCreate>
inline RValue* VM_LocalCell(VMExecFrame* frame, TVObjectBase* locals, int32_t id) {
    if (locals->slots && uint32_t(id) < locals->slotCount) return &locals->slots[id];
    const VMLocalCell& remembered = frame->localCells[uint32_t(id) % VM_LOCAL_CELLS];
    if (remembered.locals == locals && remembered.id == id && remembered.epoch == Object_MemberCellEpoch) [[likely]]
        return remembered.cell;
    return VM_LocalCellLookUp<kCreate>(frame, locals, id);
}

// Copies a value's 16 bytes as two 8-byte halves held in integer registers. The stack and the
// cells are written in halves as often as whole, and a 16-byte read of what two 8-byte writes
// just left waits for them to reach the cache; a half is always read from a single write.
inline void VM_CopyValueBytes(void* to, const void* from) {
    uint64_t low = Bytecode_Load<uint64_t>(from);
    uint64_t high = Bytecode_Load<uint64_t>(static_cast<const uint8_t*>(from) + 8);
    // Kept apart: merged into one vector read the copy would wait as above.
    asm("" : "+r"(low), "+r"(high));
    Bytecode_Store(to, low);
    Bytecode_Store(static_cast<uint8_t*>(to) + 8, high);
}

// The push of a cell holding a value without references: the new stack pointer, or null for a
// missing cell, an unset or counted value.
inline uint8_t* VM_PushCellQuick(const RValue* member, uint8_t* sp) {
    if (!member || Value_Kind(member) == VALUE_UNSET || Value_IsCounted(member->kind)) return nullptr;
    sp -= sizeof(RValue);
    VM_CopyValueBytes(sp, member);
    return sp;
}

// Whether the stack's top item is a value that a store may copy as it lies: one without references.
inline bool VM_StorableQuick(const uint8_t* base, const uint8_t* sp) {
    if (uint64_t(base - sp) < sizeof(RValue)) return false;
    const uint32_t kind = Bytecode_Load<uint32_t>(sp + offsetof(RValue, kind));
    return !Value_IsCounted(kind) && (kind & VALUE_KIND_MASK) != VALUE_PTR;
}

// Copies the stack's top item into a cell that holds no references; false for a missing cell or
// one whose old value must be released.
inline bool VM_StoreCellQuick(RValue* cell, const uint8_t* sp) {
    if (!cell || Value_IsCounted(cell->kind) || Value_Kind(cell) == VALUE_PTR) return false;
    VM_CopyValueBytes(cell, sp);
    return true;
}

// The push of a whole local holding a value without references (push.v local.x): the new stack
// pointer, or null where the general path must run (an element, a reference, an unset or counted
// value, no locals object).
inline uint8_t* VM_PushLocalQuick(VMExecFrame* frame, TVObjectBase* locals, uint32_t reference, uint8_t* sp) {
    constexpr uint32_t kWhole = VARIABLE_NO_INDEX | VARIABLE_SCOPE_IN_WORD;
    if (!locals || (reference & (kWhole | VARIABLE_AS_REFERENCE)) != kWhole) return nullptr;
    return VM_PushCellQuick(VM_LocalCell<false>(frame, locals, int32_t(reference & VARIABLE_ID_MASK)), sp);
}

// The store of a value without references into a whole local that holds none (pop.v.v local.x),
// copied straight from the stack: the new stack pointer, or null where the general path must run.
// Without kCreate a local that has no member yet goes that way too, so that nothing is allocated
// (and nothing can fail) outside a handler.
template <bool kCreate>
inline uint8_t* VM_PopLocalQuick(VMExecFrame* frame, TVObjectBase* locals, const uint8_t* base, uint32_t reference,
                                 uint8_t* sp) {
    constexpr uint32_t kWhole = VARIABLE_NO_INDEX | VARIABLE_SCOPE_IN_WORD;
    if (!locals || (reference & (kWhole | VARIABLE_AS_REFERENCE)) != kWhole || !VM_StorableQuick(base, sp)) return nullptr;
    if (!VM_StoreCellQuick(VM_LocalCell<kCreate>(frame, locals, int32_t(reference & VARIABLE_ID_MASK)), sp)) return nullptr;
    return sp + sizeof(RValue);
}
