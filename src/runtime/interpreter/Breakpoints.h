#pragma once

#include <cstdint>
#include <vector>

// The breakpoint table: up to 256 instruction addresses in loaded bytecode, each with the word it
// replaced and the condition the debugger sent. Between polls of the debugger link the code holds
// the breakpoint word at every used address; each poll puts the saved words back, lets the link
// change the table, and writes the breakpoint words again.

inline constexpr int32_t VM_BREAKPOINT_SLOTS = 256;
inline constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;
// The longest condition kept.
inline constexpr uint32_t VM_CONDITION_LIMIT = 65536;

// While set, VM_InsertBreakpoints writes nothing (the game is restarting).
extern bool VM_BreakpointsSuspended;

// Every slot free without touching the code, and the debug loop's instruction counter back to 0
// (start-up, and when the code is freed).
void VM_ResetBreakpoints();
// Every slot free. Each poll restores the words before the debugger's commands run; a breakpoint
// word still in the code (dropped during a pause that restored nothing) gets its word back.
void VM_ClearBreakpoints();
// Takes the address with its condition into the first free slot, saving the word now there.
// Nothing when the address already has a slot, every slot is taken, the condition is longer than
// the limit, or the address is no instruction start of a loaded code buffer.
void VM_AddBreakpoint(uint64_t address, uint32_t conditionLength, const uint8_t* condition);
// Frees the address's slot, giving a breakpoint word still in the code its word back.
void VM_RemoveBreakpoint(uint64_t address);
// Writes every used slot's saved word back to its address.
void VM_RestoreBreakpoints();
// Unless suspended, writes the breakpoint word to every used slot's address.
void VM_InsertBreakpoints();

int32_t VM_BreakpointCount();
// The condition of the breakpoint at the address; null when none stands there.
const std::vector<uint8_t>* VM_BreakpointCondition(const uint8_t* address);
// The instruction word at the address: the saved word where a breakpoint stands, else word.
uint32_t VM_OriginalWord(const uint8_t* address, uint32_t word);
