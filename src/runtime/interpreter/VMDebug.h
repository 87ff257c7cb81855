#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VMExecFrame;

// What the remote debugger link needs of the interpreter: breakpoints on instruction addresses,
// stepping, and a poll of the link while long code runs. Breakpoints never change the code: the
// run loop asks, before each instruction, whether one stands there, and only while a link exists.

// Set while a debugger link exists: the run loop calls VM_DebugInstruction before every instruction.
extern bool VM_DebugActive;

// The link's side, filled by the link when it starts.
struct VMDebugHooks {
    // The link's per-frame service; the interpreter calls it every 20000 instructions once more
    // than half a second has passed since the last poll.
    void (*poll)() = nullptr;
    int64_t (*lastPollTime)() = nullptr;
    // The pause loop; 1 when a step request ended it.
    int (*waitWhilePaused)() = nullptr;
    // Runs a breakpoint condition: false when it failed to run, else its value in result.
    bool (*evaluateCondition)(const std::vector<uint8_t>& condition, double* result) = nullptr;
    // Whether the game data is of the newer protocol, whose breakpoints carry conditions.
    bool (*newerProtocol)() = nullptr;
};
extern VMDebugHooks VM_DebugHooks;

// Set by the debugger's pause while code runs: the interpreter stops before its next instruction
// once the poll that brought the pause returns. The pause loop clears it, and so does a resume.
extern bool VM_BreakRequest;

// Above 0 while the link itself runs code (its evaluations, its pause loop): no breakpoint, step
// or poll acts then.
extern int32_t VM_DebugBusy;

// Stepping: -1 none, 0 into, 1 over, 2 out; the line, function and depth where it began.
struct VMStepState {
    int32_t kind = -1;
    int32_t line = -1;
    int64_t function = 0;
    int32_t depth = 0;
};
extern VMStepState VM_Step;

// The breakpoint slots.
inline constexpr int32_t VM_BREAKPOINT_SLOTS = 256;
// Sets a breakpoint at the instruction address with its condition (may be empty); nothing when the
// address already has one or every slot is taken. False when nothing was set.
bool VM_SetBreakpoint(uint64_t address, const uint8_t* condition, uint32_t size);
void VM_ClearBreakpoint(uint64_t address);
void VM_ClearBreakpoints();
int32_t VM_BreakpointCount();
// Lifts the breakpoints out of the running code and puts them back: while lifted, none stops.
void VM_RemoveBreakpoints();
void VM_InsertBreakpoints();

// The source line of the frame's current instruction: code without a line table counts each
// instruction as a line of its own (its offset).
int32_t VM_FrameLine(const VMExecFrame* frame);
// The identity of the function the frame runs; 0 for none.
int64_t VM_FrameFunction(const VMExecFrame* frame);
// The sum over the chain of runs of (script calls open + 1).
int32_t VM_CallDepth();

// Before an instruction, while VM_DebugActive.
void VM_DebugInstruction(VMExecFrame* frame);

// The string constants of the debugger expression that runs, which its debug-string pushes read;
// null otherwise.
extern const std::vector<std::string>* VM_DebugStrings;
