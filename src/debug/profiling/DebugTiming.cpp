#include "debug/profiling/DebugTiming.h"

#include "runtime/threads/Timing.h"

#include <algorithm>

DebugFrameCounters DebugTiming_Counters{};

namespace {

// The root colour and name.
constexpr uint32_t kTotalColour = 0xFF000080;
constexpr const char* kTotalName = "Total";

struct DebugTimingState {
    DebugTimingMarker markers[kDebugTimingMarkers];
    int32_t stack[kDebugTimingMarkers];  // indices of the open markers
    int32_t open = 0;
    int32_t used = 0;
    bool frameBegun = false;
    float frameRate = 0;
};

DebugTimingState s_timing;

void Push(uint32_t colour, const char* name) {
    DebugTimingState& t = s_timing;
    if (t.used >= kDebugTimingMarkers) return;
    t.markers[t.used] = {Timing_Now(), 0, colour, name};
    t.stack[t.open++] = t.used++;
}

void Pop() {
    DebugTimingState& t = s_timing;
    if (t.open == 0) return;
    t.markers[t.stack[--t.open]].end = Timing_Now();
}

}  // namespace

void DebugTiming_BeginFrame() {
    DebugTimingState& t = s_timing;
    if (t.frameBegun) return;
    t.frameBegun = true;
    t.open = t.used = 0;
    DebugTiming_Counters = {};
    Push(kTotalColour, kTotalName);
}

void DebugTiming_EndFrame() {
    DebugTimingState& t = s_timing;
    DebugTiming_BeginFrame();
    // Markers left open (work that threw) close with the root, so that the root always has its end.
    while (t.open > 0) Pop();
    t.frameBegun = false;
    const DebugTimingMarker& root = t.markers[0];
    // A frame within the clock's resolution counts as one microsecond.
    t.frameRate = float(1000000.0 / double(std::max<int64_t>(root.end - root.start, 1)));
}

void DebugOverlay_BeginTiming(uint32_t colour, const char* name) {
    DebugTiming_BeginFrame();
    Push(colour, name);
}

void DebugOverlay_EndTiming() { Pop(); }

float DebugOverlay_FrameRate() { return s_timing.frameRate; }
const DebugTimingMarker* DebugTiming_Markers() { return s_timing.markers; }
int32_t DebugTiming_MarkerCount() { return s_timing.used; }

void DebugTiming_Reset() {
    s_timing.open = s_timing.used = 0;
    s_timing.frameBegun = false;
    s_timing.frameRate = 0;
    DebugTiming_Counters = {};
}
