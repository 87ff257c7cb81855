#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The touches that gestures follow: one record per finger (device 0-9 whose button 1 is held),
// with a short history of where it was. Positions are kept as window pixels and as inches of the
// display. Main thread only.

struct TouchSample {
    int64_t time;        // microseconds
    int32_t rawX, rawY;  // window pixels
    float x, y;          // inches
    float velocityX, velocityY;  // inches per second
};
static_assert(sizeof(TouchSample) == 32);

inline constexpr int32_t TOUCH_HISTORY = 64;

struct TouchRecord {
    int32_t device = 0;
    int32_t touchId = 0;
    TouchSample start{};
    // A ring: empty while write == oldest, so it keeps the newest 63 samples.
    TouchSample ring[TOUCH_HISTORY]{};
    int32_t write = 0, oldest = 0;
    bool released = false;
    int64_t releaseTime = 0;

    void AddSample(int64_t now, int32_t x, int32_t y);
    // The newest sample and the one before it; null when the ring holds none.
    const TouchSample* Newest() const;
    const TouchSample* BeforeNewest() const;
};

// The records in the order they were made.
const std::vector<std::unique_ptr<TouchRecord>>& TouchList_Records();
// The record of that touch id, or null.
TouchRecord* TouchList_Find(int32_t touchId);
// Records released in an earlier frame go; the others take a sample or become released; devices
// newly held get a record.
void TouchList_Update(int64_t now);
void TouchList_Clear();

// The distance in inches of a window-pixel offset, by the display's dots per inch on each axis.
float Gesture_DistanceInches(float dx, float dy);
