#pragma once

#include <cstdint>

// What makes a touch a tap, a drag, a flick, a pinch or a rotation; scripts set and read these
// through the gesture builtins. Distances are inches of the display, times microseconds, angles
// degrees. Main thread only.
struct GestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;  // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45;
    float pinchAngleAway = 45;
    float oppositeAngle = 45;  // how far from opposite two moving fingers of a pinch may point
    int64_t rotateTime = 160000;
    float rotateAngle = 5;
    bool tapCount = true;  // taps are posted at once, counting repeats; off: single taps wait
};
extern GestureSettings g_GestureSettings;
