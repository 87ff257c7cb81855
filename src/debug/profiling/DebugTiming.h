#pragma once

#include <cstdint>

// The debug overlay's frame timing: every frame is one root marker "Total", and the work inside it
// opens named, coloured markers that the frame graph stacks. The last frame's length gives the
// frame-rate value that fps_real and the debugger link read. At most 1,024 markers a frame, from
// a fixed array: the 1,025th is not recorded (its end closes the one below it). Main thread only.

inline constexpr int32_t kDebugTimingMarkers = 1024;

struct DebugTimingMarker {
    int64_t start;  // microseconds, Timing_Now
    int64_t end;
    uint32_t colour;   // 0xAARRGGBB
    const char* name;  // not owned: a literal
};

// Opens the frame and its root marker; nothing while a frame is open (a marker before the device's
// frame, such as the frame wait, began it).
void DebugTiming_BeginFrame();
// Closes the markers still open, the root last, and the frame, and computes the frame-rate value.
// Begins the frame first when none is open.
void DebugTiming_EndFrame();

void DebugOverlay_BeginTiming(uint32_t colour, const char* name);
void DebugOverlay_EndTiming();

// A timing marker held for a scope, closed on every way out.
class DebugTimingScope {
public:
    DebugTimingScope(uint32_t colour, const char* name) { DebugOverlay_BeginTiming(colour, name); }
    ~DebugTimingScope() { DebugOverlay_EndTiming(); }
    DebugTimingScope(const DebugTimingScope&) = delete;
    DebugTimingScope& operator=(const DebugTimingScope&) = delete;
};

// Frames per second of the last frame that ended; 0 before the first.
float DebugOverlay_FrameRate();
// The markers of the frame that ended last (or of the open one), the root first, and their count.
const DebugTimingMarker* DebugTiming_Markers();
int32_t DebugTiming_MarkerCount();
// Counters of the frame, raised by the graphics device.
struct DebugFrameCounters {
    uint32_t textureSwaps;
    uint32_t vertexBatches;
};
extern DebugFrameCounters DebugTiming_Counters;

// Forgets everything, frame-rate value included (a new game).
void DebugTiming_Reset();
