/*
 * Connects the interpreter's debug hooks to g_FakeLink, so a test can set the answers beforehand
 * and read the counts and stops afterwards. The constructor installs the hooks and the destructor
 * removes them along with breakpoints, step and pause request.
 */
#include "interpreter/FakeDebugger.h"

#include "core/datafile/GameData.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/interpreter/VMFrame.h"
#include "runtime/threads/Timing.h"

FakeLink g_FakeLink;

std::ostream& operator<<(std::ostream& out, const Stop& stop) { return out << stop.function << ":" << stop.line; }

namespace {

// Records the stop, then takes the plan entry of the same index. Returning 0 resumes, also when
// the plan has run out; 1 follows a new VM_Step.
int FakeWait() {
    const VMExecFrame* frame = VM_CurrentFrame;
    g_FakeLink.stops.push_back({frame->name ? frame->name : "", VM_FrameLine(frame)});
    const size_t at = g_FakeLink.stops.size() - 1;
    if (at >= g_FakeLink.plan.size() || g_FakeLink.plan[at] < 0) return 0;
    VM_Step = {g_FakeLink.plan[at], VM_FrameLine(frame), VM_FrameFunction(frame), VM_CallDepth()};
    return 1;
}

const VMDebugHooks kFakeHooks = {
    .update = [] { ++g_FakeLink.updates; },
    .lastPollTime = [] { return Timing_Now() - g_FakeLink.pollAge; },
    .pollRequested = [] { return true; },
    .waitWhilePaused = FakeWait,
    .evaluateCondition =
        [](const std::vector<uint8_t>&, double* value) {
            ++g_FakeLink.conditions;
            *value = g_FakeLink.conditionValue;
            return g_FakeLink.conditionRuns;
        },
    .newerProtocol = [] { return g_GameData.version2; },
};

}  // namespace

FakeDebugger::FakeDebugger() {
    g_FakeLink = FakeLink{};
    VM_ResetBreakpoints();
    VM_DebugHooks = kFakeHooks;
    VM_DebugActive = true;
}

FakeDebugger::~FakeDebugger() {
    // Restoring comes before the reset, while the table still holds the replaced words.
    VM_RestoreBreakpoints();
    VM_ResetBreakpoints();
    VM_DebugActive = false;
    VM_DebugHooks = {};
    VM_Step = {};
    VM_BreakRequest = false;
}
