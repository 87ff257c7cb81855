#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Gesture events (event type 13): once per frame, at the start of the mouse event pass, the
// touches are followed and the recognisers turn them into taps, double taps, drags, flicks,
// pinches and rotations. Each event goes to the instances under it (subtype = kind) and to every
// global handler (64 + kind), with its map of positions in event_data until the next update.
// Nothing is tracked in a game without a gesture event. Main thread only.

enum GestureEventKind : int32_t {
    GESTURE_TAP = 0,
    GESTURE_DOUBLE_TAP = 1,
    GESTURE_DRAG_START = 2,
    GESTURE_DRAGGING = 3,
    GESTURE_DRAG_END = 4,
    GESTURE_FLICK = 5,
    GESTURE_PINCH_START = 6,
    GESTURE_PINCH_IN = 7,
    GESTURE_PINCH_OUT = 8,
    GESTURE_PINCH_END = 9,
    GESTURE_ROTATE_START = 10,
    GESTURE_ROTATING = 11,
    GESTURE_ROTATE_END = 12,
    GESTURE_EVENT_KINDS = 13,
};
// The global handler of a kind has this subtype plus the kind.
inline constexpr int32_t GESTURE_GLOBAL_SUBTYPE = 64;

void Gesture_Update();
// Every active gesture, touch and queued event goes; the next game counts its handlers again.
void Gesture_Shutdown();

class CGesture;

// For the recognisers: a gesture made during an update joins the active list and runs in the same
// update; events are queued with their map and the instances they go to.
void Gesture_Start(std::unique_ptr<CGesture> gesture);
void Gesture_Post(int32_t kind, int32_t map, const std::vector<int32_t>& instances);
// The instances under the window point (precise masks, in room coordinates) whose objects handle
// the instance event of the kind, added to the list (emptied first unless add).
void Gesture_CollectInstances(int32_t kind, int32_t x, int32_t y, std::vector<int32_t>* list, bool add);
int32_t Gesture_NextId();
