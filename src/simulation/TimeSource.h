#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Time sources form a tree under three built-in roots: the frame loop hands each root its time
// and the roots pass it on to the sources below them, which count it and fire their callbacks.
// Main thread only.

enum TimeSourceKind : int32_t {
    TIME_SOURCE_STATELESS_ROOT = 0,
    TIME_SOURCE_STATEFUL_ROOT = 1,
};

enum TimeSourceRoot : int32_t {
    TIME_SOURCE_ROOT_REAL = 0,        // real time between frame starts
    TIME_SOURCE_ROOT_GAME = 1,        // the game's delta_time at each step
    TIME_SOURCE_ROOT_CALL_LATER = 2,  // real time; parent of the call-later sources
};

class CTimeSource {
public:
    CTimeSource(int32_t kind, int32_t index) : kind(kind), index(index) {}
    virtual ~CTimeSource() = default;
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // A root collects the time until Distribute passes it on.
    virtual void Advance(int64_t microseconds) { pending += microseconds; }
    // Hands the collected time to every child in order.
    void Distribute();
    // Lets each child of the subtree take its turn; a child removed by another's turn is skipped.
    virtual void ProcessTick();

    int64_t pending = 0;  // microseconds collected and not yet passed on
    std::vector<std::unique_ptr<CTimeSource>> children;  // in creation order
    int32_t kind;
    int32_t index;
};

// The time sources below the three roots, at every depth.
int32_t TimeSource_Count();
// At each frame start: the real time since the previous frame start, for the two real-time roots.
void TimeSource_AdvanceRealTime(int64_t microseconds);
// The step's time-source turn: the real-time roots pass on their time, the game root takes the
// frame's delta_time and passes it on, then every tree is processed.
void TimeSource_Update(int64_t deltaTime);
