/*
 * Turns button 1 of the devices into touch records that gestures can follow over time.
 * TouchList_Update drives it: it samples or retires the records already listed, then adds one for
 * a device newly held, so a new touch is sampled once in its first update. The other functions
 * read what the last update left.
 */
#include "input/TouchHistory.h"

#include "core/builtins/SystemInformation.h"
#include "input/InputState.h"

#include <algorithm>
#include <cmath>

namespace {

// Each record has its own allocation, so a pointer from TouchList_Find survives growth of the
// vector and ends when the record is erased.
std::vector<std::unique_ptr<TouchRecord>> s_records;
int32_t s_nextTouchId = 0;

bool Held(int32_t device) { return IO_ButtonDown(1, device) != 0; }

}  // namespace

float Gesture_DistanceInches(float dx, float dy) {
    const float x = dx / Display_GetDpiX(), y = dy / Display_GetDpiY();
    return std::sqrt(x * x + y * y);
}

void TouchRecord::AddSample(int64_t now, int32_t x, int32_t y) {
    const TouchSample* previous = Newest();
    TouchSample sample{now, x, y, float(x) / Display_GetDpiX(), float(y) / Display_GetDpiY(), 0, 0};
    if (previous && now != previous->time) {
        // Half an inch in 10000 microseconds is 0.01 seconds and 50 inches per second. Without an
        // earlier sample, or at an equal time, the velocity stays 0.
        const float seconds = float(now - previous->time) / 1000000.0f;
        sample.velocityX = (sample.x - previous->x) / seconds;
        sample.velocityY = (sample.y - previous->y) / seconds;
    }
    ring[write] = sample;
    write = (write + 1) % TOUCH_HISTORY;
    // A full ring drops its oldest sample: with oldest at 0, filling slot 63 wraps write to 0 and
    // moves oldest to 1.
    if (write == oldest) oldest = (oldest + 1) % TOUCH_HISTORY;
}

const TouchSample* TouchRecord::Newest() const {
    return write == oldest ? nullptr : &ring[(write + TOUCH_HISTORY - 1) % TOUCH_HISTORY];
}

const TouchSample* TouchRecord::BeforeNewest() const {
    const int32_t newest = (write + TOUCH_HISTORY - 1) % TOUCH_HISTORY;
    return write == oldest || newest == oldest ? nullptr : &ring[(newest + TOUCH_HISTORY - 1) % TOUCH_HISTORY];
}

const std::vector<std::unique_ptr<TouchRecord>>& TouchList_Records() { return s_records; }

TouchRecord* TouchList_Find(int32_t touchId) {
    for (const auto& record : s_records)
        if (record->touchId == touchId) return record.get();
    return nullptr;
}

void TouchList_Update(int64_t now) {
    // A released record stays one frame, so that two-finger gestures see the release.
    std::vector<TouchRecord*> gone;
    for (const auto& record : s_records) {
        if (record->released) {
            gone.push_back(record.get());
        } else if (Held(record->device)) {
            record->AddSample(now, IO_GetWindowMouseX(record->device), IO_GetWindowMouseY(record->device));
        } else {
            record->released = true;
            record->releaseTime = now;
        }
    }
    // Records that became released in the loop above are not in the list and stay until the next
    // update.
    std::erase_if(s_records, [&](const auto& record) { return std::ranges::count(gone, record.get()) != 0; });
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!Held(device)) continue;
        if (std::ranges::any_of(s_records, [&](const auto& record) { return record->device == device; })) continue;
        auto record = std::make_unique<TouchRecord>();
        record->device = device;
        record->touchId = s_nextTouchId++;
        record->AddSample(now, IO_GetWindowMouseX(device), IO_GetWindowMouseY(device));
        // Kept apart from the ring, which overwrites its first sample during a long touch.
        record->start = *record->Newest();
        s_records.push_back(std::move(record));
    }
}

void TouchList_Clear() { s_records.clear(); }
