#include "runtime/interpreter/VMDebug.h"

#include "debug/profiling/Profiler.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/SourceLines.h"
#include "runtime/interpreter/VMFrame.h"
#include "runtime/interpreter/VMInternal.h"
#include "runtime/threads/Timing.h"

bool VM_DebugActive = false;
VMDebugHooks VM_DebugHooks;
int32_t VM_DebugBusy = 0;
bool VM_BreakRequest = false;
VMStepState VM_Step;
uint32_t VM_DebugInstructionCount = 0;
const std::vector<std::string>* VM_DebugStrings = nullptr;

namespace {

// Instructions between two looks at the poll clock, and the time the link may go unpolled.
constexpr uint32_t kPollInstructions = 20000;
constexpr int64_t kPollMicroseconds = 500000;
// A condition's value above this stops.
constexpr double kConditionThreshold = 0.5;

void PollWhenDue() {
    if (!VM_DebugHooks.pollRequested || !VM_DebugHooks.pollRequested()) return;
    if (++VM_DebugInstructionCount <= kPollInstructions) return;
    VM_DebugInstructionCount = 0;
    if (VM_DebugHooks.update && VM_DebugHooks.lastPollTime &&
        Timing_Now() - VM_DebugHooks.lastPollTime() > kPollMicroseconds)
        VM_DebugHooks.update();
}

// A step ends where the function or the line changed: at once for step into, else only at a
// depth not above the one where it began, and for step out only in another function.
bool StepEnds(const VMExecFrame* frame) {
    const int64_t function = VM_FrameFunction(frame);
    if (function == 0) return false;
    if (function == VM_Step.function && VM_FrameLine(frame) == VM_Step.line) return false;
    if (VM_Step.kind == 0) return true;
    return VM_CallDepth() <= VM_Step.depth && (VM_Step.kind != 2 || function != VM_Step.function);
}

// Whether the breakpoint at the address stops: the older protocol's always do, as do those
// without a condition; else when the condition fails to run or gives more than one half.
bool BreakpointStops(const uint8_t* address) {
    if (!VM_DebugHooks.newerProtocol || !VM_DebugHooks.newerProtocol()) return true;
    const std::vector<uint8_t>* condition = VM_BreakpointCondition(address);
    if (!condition || condition->empty() || !VM_DebugHooks.evaluateCondition) return true;
    double value = 0;
    return !VM_DebugHooks.evaluateCondition(*condition, &value) || value > kConditionThreshold;
}

// The breakpoint words go back in however the replaced instruction ends, also by a script
// exception.
class ReinsertScope {
public:
    ReinsertScope() = default;
    ~ReinsertScope() { VM_InsertBreakpoints(); }
    ReinsertScope(const ReinsertScope&) = delete;
    ReinsertScope& operator=(const ReinsertScope&) = delete;
};

}  // namespace

int32_t VM_FrameLine(const VMExecFrame* frame) {
    if (!frame) return -1;
    if (!frame->lineTable) return frame->current;
    return Debug_GetLine(Debug_FindEntry(frame->lineTable, frame->current), frame->source, nullptr);
}

int64_t VM_FrameFunction(const VMExecFrame* frame) {
    return frame ? int64_t(reinterpret_cast<intptr_t>(frame->code)) : 0;
}

int32_t VM_CallDepth() {
    int32_t depth = 0;
    for (const VMExecFrame* frame = VM_CurrentFrame; frame; frame = frame->outer) depth += frame->callDepth + 1;
    return depth;
}

bool VM_DebugBreaksHere(VMExecFrame* frame) {
    if (VM_DebugBusy > 0) return false;
    PollWhenDue();
    const bool breaks = (VM_Step.kind != -1 && StepEnds(frame)) || VM_BreakRequest;
    if (breaks) {
        VM_BreakRequest = false;
        VM_Step.kind = -1;
    }
    return breaks;
}

uint8_t* VM_DoBreakpoint(uint8_t* sp, VMExecFrame* frame) {
    const uint8_t* address = frame->codeBytes + frame->current;
    const bool stops = VM_DebugBusy == 0 && BreakpointStops(address);
    if (stops) Profiler::SetPaused(true);
    frame->pc = frame->current;
    VM_RestoreBreakpoints();
    ReinsertScope reinsert;
    if (stops && VM_DebugHooks.waitWhilePaused) VM_DebugHooks.waitWhilePaused();
    const uint32_t word = Bytecode_Load<uint32_t>(frame->codeBytes + frame->pc);
    frame->pc += int32_t(Bytecode_InstructionSize(word));
    // A breakpoint word that no slot replaced is the code's own: it has nothing to run.
    if (word == VM_BREAKPOINT_WORD) return sp;
    VM_CurrentFrame = frame;
    return OpcodeTable[Bytecode_Opcode(word) & 0x1f](word, sp, address + 4, frame);
}
