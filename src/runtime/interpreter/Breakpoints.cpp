#include "runtime/interpreter/Breakpoints.h"

#include "runtime/code/Code.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/interpreter/VMDebug.h"

#include <array>

bool VM_BreakpointsSuspended = false;

namespace {

constexpr uint64_t kFreeSlot = 0xFFFFFFFFu;

struct Breakpoint {
    uint32_t savedWord = 0;
    uint64_t address = kFreeSlot;
    std::vector<uint8_t> condition;
};

std::array<Breakpoint, VM_BREAKPOINT_SLOTS>& Slots() {
    static std::array<Breakpoint, VM_BREAKPOINT_SLOTS> slots;
    return slots;
}

uint8_t* AddressOf(const Breakpoint& slot) { return reinterpret_cast<uint8_t*>(uintptr_t(slot.address)); }

Breakpoint* SlotAt(uint64_t address) {
    for (Breakpoint& slot : Slots()) {
        if (slot.address == address && address != kFreeSlot) return &slot;
    }
    return nullptr;
}

// Whether the offset starts an instruction of the buffer: its offset map tells once the buffer
// was prepared; before that the code is walked by the same length rule.
bool IsInstructionStart(const VMBuffer& buffer, uint64_t offset) {
    if (offset % 4 != 0 || offset + 4 > uint64_t(buffer.size)) return false;
    const VMBuffer* prepared = VMBuffer_Registered(buffer.bytes);
    if (prepared && prepared->offsetMap) return prepared->offsetMap[offset / 4] >= 0;
    uint64_t at = 0;
    while (at < offset) at += Bytecode_InstructionSize(VM_OriginalWord(buffer.bytes + at, Bytecode_Load<uint32_t>(buffer.bytes + at)));
    return at == offset;
}

// Breakpoint addresses come from the debugger: only an instruction of code the runner loaded may
// be written to.
bool IsLoadedInstruction(uint64_t address) {
    for (const CCode* code = Code_List.head; code; code = code->next) {
        const VMBuffer* buffer = code->bytecode;
        if (!buffer || !buffer->bytes || buffer->size <= 0) continue;
        const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(buffer->bytes));
        if (address >= base && address - base < uint64_t(buffer->size)) return IsInstructionStart(*buffer, address - base);
    }
    return false;
}

// Frees the slot. A breakpoint word that still stands at its address (the debugger dropped it
// while the words were in, as during the error dialog's pause) goes back to the saved word: no
// slot would remember it afterwards.
void Free(Breakpoint& slot) {
    if (slot.address != kFreeSlot && Bytecode_Load<uint32_t>(AddressOf(slot)) == VM_BREAKPOINT_WORD)
        Bytecode_Store(AddressOf(slot), slot.savedWord);
    slot = Breakpoint{};
}

}  // namespace

void VM_ResetBreakpoints() {
    // The code of these addresses may be gone: nothing is written there.
    for (Breakpoint& slot : Slots()) slot = Breakpoint{};
    VM_DebugInstructionCount = 0;
}

void VM_ClearBreakpoints() {
    for (Breakpoint& slot : Slots()) Free(slot);
}

void VM_AddBreakpoint(uint64_t address, uint32_t conditionLength, const uint8_t* condition) {
    if (address == kFreeSlot || SlotAt(address) || conditionLength > VM_CONDITION_LIMIT ||
        (conditionLength > 0 && !condition) || !IsLoadedInstruction(address))
        return;
    for (Breakpoint& slot : Slots()) {
        if (slot.address != kFreeSlot) continue;
        slot.address = address;
        slot.savedWord = Bytecode_Load<uint32_t>(AddressOf(slot));
        slot.condition.assign(condition, condition + conditionLength);
        return;
    }
}

void VM_RemoveBreakpoint(uint64_t address) {
    if (Breakpoint* slot = SlotAt(address)) Free(*slot);
}

void VM_RestoreBreakpoints() {
    for (const Breakpoint& slot : Slots()) {
        if (slot.address != kFreeSlot) Bytecode_Store(AddressOf(slot), slot.savedWord);
    }
}

void VM_InsertBreakpoints() {
    if (VM_BreakpointsSuspended) return;
    for (const Breakpoint& slot : Slots()) {
        if (slot.address != kFreeSlot) Bytecode_Store(AddressOf(slot), VM_BREAKPOINT_WORD);
    }
}

int32_t VM_BreakpointCount() {
    int32_t count = 0;
    for (const Breakpoint& slot : Slots()) count += slot.address != kFreeSlot;
    return count;
}

const std::vector<uint8_t>* VM_BreakpointCondition(const uint8_t* address) {
    const Breakpoint* slot = SlotAt(uint64_t(reinterpret_cast<uintptr_t>(address)));
    return slot ? &slot->condition : nullptr;
}

uint32_t VM_OriginalWord(const uint8_t* address, uint32_t word) {
    if (word != VM_BREAKPOINT_WORD) return word;
    const Breakpoint* slot = SlotAt(uint64_t(reinterpret_cast<uintptr_t>(address)));
    return slot ? slot->savedWord : word;
}
