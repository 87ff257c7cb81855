#include "runtime/interpreter/VMDebug.h"

#include "runtime/interpreter/VMFrame.h"
#include "runtime/threads/Timing.h"

#include <array>
#include <unordered_map>

bool VM_DebugActive = false;
VMDebugHooks VM_DebugHooks;
int32_t VM_DebugBusy = 0;
bool VM_BreakRequest = false;
VMStepState VM_Step;
const std::vector<std::string>* VM_DebugStrings = nullptr;

namespace {

// Instructions between two looks at the poll clock, and the time the link may go unpolled.
constexpr uint32_t kPollInstructions = 20000;
constexpr int64_t kPollMicroseconds = 500000;

struct Breakpoint {
    uint64_t address = 0;
    std::vector<uint8_t> condition;
};

struct BreakpointTable {
    std::array<Breakpoint, VM_BREAKPOINT_SLOTS> slots;
    std::unordered_map<uint64_t, int32_t> byAddress;
    bool inserted = true;
};

BreakpointTable& Table() {
    static BreakpointTable table;
    return table;
}

uint32_t s_instructionsToPoll = kPollInstructions;

// Whether the breakpoint at the address stops: always without a condition or in the older
// protocol, else when its condition fails to run or is above one half.
bool BreakpointStops(const Breakpoint& breakpoint) {
    if (breakpoint.condition.empty()) return true;
    if (VM_DebugHooks.newerProtocol && !VM_DebugHooks.newerProtocol()) return true;
    double value = 0;
    if (!VM_DebugHooks.evaluateCondition || !VM_DebugHooks.evaluateCondition(breakpoint.condition, &value)) return true;
    return value > 0.5;
}

bool StepStops(const VMExecFrame* frame) {
    const int64_t function = VM_FrameFunction(frame);
    if (function == 0) return false;
    if (function == VM_Step.function && VM_FrameLine(frame) == VM_Step.line) return false;
    if (VM_Step.kind == 0) return true;
    return VM_Step.depth >= VM_CallDepth() && (VM_Step.kind != 2 || function != VM_Step.function);
}

}  // namespace

bool VM_SetBreakpoint(uint64_t address, const uint8_t* condition, uint32_t size) {
    BreakpointTable& table = Table();
    if (table.byAddress.count(address)) return false;
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i) {
        Breakpoint& slot = table.slots[size_t(i)];
        if (slot.address != 0) continue;
        slot.address = address;
        slot.condition.assign(condition, condition + size);
        table.byAddress[address] = i;
        return true;
    }
    return false;
}

void VM_ClearBreakpoint(uint64_t address) {
    BreakpointTable& table = Table();
    const auto found = table.byAddress.find(address);
    if (found == table.byAddress.end()) return;
    table.slots[size_t(found->second)] = Breakpoint{};
    table.byAddress.erase(found);
}

void VM_ClearBreakpoints() {
    BreakpointTable& table = Table();
    for (Breakpoint& slot : table.slots) slot = Breakpoint{};
    table.byAddress.clear();
}

int32_t VM_BreakpointCount() { return int32_t(Table().byAddress.size()); }

void VM_RemoveBreakpoints() { Table().inserted = false; }
void VM_InsertBreakpoints() { Table().inserted = true; }

int32_t VM_FrameLine(const VMExecFrame* frame) { return frame ? frame->current : -1; }

int64_t VM_FrameFunction(const VMExecFrame* frame) {
    return frame ? int64_t(reinterpret_cast<intptr_t>(frame->code)) : 0;
}

int32_t VM_CallDepth() {
    int32_t depth = 0;
    for (const VMExecFrame* frame = VM_CurrentFrame; frame; frame = frame->outer) depth += frame->callDepth + 1;
    return depth;
}

void VM_DebugInstruction(VMExecFrame* frame) {
    if (VM_DebugBusy > 0) return;
    if (--s_instructionsToPoll == 0) {
        s_instructionsToPoll = kPollInstructions;
        if (VM_DebugHooks.poll && VM_DebugHooks.lastPollTime &&
            Timing_Now() - VM_DebugHooks.lastPollTime() > kPollMicroseconds)
            VM_DebugHooks.poll();
    }
    bool stop = VM_BreakRequest;
    BreakpointTable& table = Table();
    if (!stop && table.inserted && !table.byAddress.empty()) {
        const auto found = table.byAddress.find(uint64_t(reinterpret_cast<uintptr_t>(frame->codeBytes + frame->current)));
        stop = found != table.byAddress.end() && BreakpointStops(table.slots[size_t(found->second)]);
    }
    if (!stop && VM_Step.kind >= 0) stop = StepStops(frame);
    if (!stop || !VM_DebugHooks.waitWhilePaused) return;
    VM_Step.kind = -1;
    VM_DebugHooks.waitWhilePaused();
}
