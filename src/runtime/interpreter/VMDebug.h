#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VMExecFrame;

// What the remote debugger link needs of the interpreter, and what the interpreter asks of it:
// breakpoints written into the code, stepping by source line, pausing, and a poll of the link
// while long code runs. While a link exists every run of the interpreter takes the debug loop.

// Set while a debugger link exists: VM_Execute then runs VM_RunLoopDebug.
extern bool VM_DebugActive;

// The link's side, filled by the link when it starts. Left empty, they answer "not connected":
// no poll, no pause, every breakpoint stops.
struct VMDebugHooks {
    // One poll of the link (Debug_Update); the debug loop calls it every 20000 instructions once
    // more than half a second has passed since the last poll, while the link asks for polling.
    void (*update)() = nullptr;
    int64_t (*lastPollTime)() = nullptr;
    bool (*pollRequested)() = nullptr;
    // The pause loop (Debug_WaitWhilePaused); 1 when a step request ended it.
    int (*waitWhilePaused)() = nullptr;
    // Runs a breakpoint condition (Debug_EvaluateCondition): false when it failed to run, else its
    // value in result.
    bool (*evaluateCondition)(const std::vector<uint8_t>& condition, double* result) = nullptr;
    // Whether the game data is of the newer protocol, whose breakpoints carry conditions.
    bool (*newerProtocol)() = nullptr;
};
extern VMDebugHooks VM_DebugHooks;

// The pause request: set by the debugger's pause while code runs, so that the debug loop stops
// before its next instruction. Breaking clears it, and so does a resume.
extern bool VM_BreakRequest;

// Above 0 while the link itself runs code (its evaluations, its pause loop): no step, pause or
// poll acts then.
extern int32_t VM_DebugBusy;

// Stepping: -1 none, 0 into, 1 over, 2 out; the line, function and depth where it began.
struct VMStepState {
    int32_t kind = -1;
    int32_t line = -1;
    int64_t function = 0;
    int32_t depth = 0;
};
extern VMStepState VM_Step;

// The debug loop's instruction counter towards the next look at the poll clock.
extern uint32_t VM_DebugInstructionCount;

// The source line of the frame's current instruction; code without debug information counts each
// instruction as a line of its own (its offset).
int32_t VM_FrameLine(const VMExecFrame* frame);
// The identity of the function the frame runs; 0 for none.
int64_t VM_FrameFunction(const VMExecFrame* frame);
// The sum over the chain of runs of (script calls open + 1).
int32_t VM_CallDepth();

// The debug loop's look before an instruction: polls the link when due, and answers whether the
// loop breaks here (a step reached its end, or a pause was asked for). Breaking clears the pause
// request and ends the step.
bool VM_DebugBreaksHere(VMExecFrame* frame);

// The breakpoint instruction, also run in place of the instruction at frame->current when the
// debug loop breaks: decides whether to stop, puts the replaced words back, waits in the debugger,
// runs the real instruction and writes the breakpoint words again.
uint8_t* VM_DoBreakpoint(uint8_t* sp, VMExecFrame* frame);

// The string constants of the debugger expression that runs, which its debug-string pushes read;
// null otherwise.
extern const std::vector<std::string>* VM_DebugStrings;
