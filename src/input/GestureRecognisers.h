#pragma once

#include <cstdint>
#include <vector>

// The recognisers behind gesture events. Each active gesture runs once per update; one that
// decides what its touch is starts the gesture that follows and sets its state to finished.
// Main thread only.

enum GestureKind : int32_t {
    GESTURE_KIND_UNKNOWN = 0,
    GESTURE_KIND_TAP = 1,
    GESTURE_KIND_DOUBLE_TAP = 2,
    GESTURE_KIND_DRAG = 3,
    GESTURE_KIND_PINCH = 4,
    GESTURE_KIND_ROTATE = 5,
};

enum GestureState : int32_t {
    GESTURE_STATE_FINISHED = -1,
    GESTURE_STATE_NEW = 0,
    GESTURE_STATE_RUNNING = 1,
    GESTURE_STATE_SECOND_PRESS = 2,  // a tap's finger came down again
};

struct WindowPoint {
    int32_t x = 0, y = 0;
    bool operator==(const WindowPoint&) const = default;
};

class CGesture {
public:
    CGesture(int32_t kind, int64_t now);
    virtual ~CGesture() = default;
    virtual void Process(int64_t now) = 0;
    virtual bool UsesTouch(int32_t device) const = 0;
    virtual bool OwnsTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    std::vector<int32_t> instances;
    int32_t state = GESTURE_STATE_NEW;
    int64_t startTime;
    int64_t lastUpdate;
};

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int32_t device, int64_t now, WindowPoint current, WindowPoint start);
    bool UsesTouch(int32_t device) const override { return device == device_; }
    bool OwnsTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

protected:
    // While the finger is down: the positions move on, the speed follows and the port under the
    // finger is found once.
    void UpdatePosition(int64_t now);
    // The 20 entries of a one-finger event at (x, y), moved from (px, py).
    int32_t FillEventMap(int32_t x, int32_t y, int32_t px, int32_t py) const;
    // Posts the event at the current position with the instances under it.
    void PostHere(int32_t kind, const char* extraKey = nullptr, double extra = 0);
    bool Held() const;
    // Not longer than the drag time and not moved farther than the drag distance in one update.
    bool WithinDragLimits(int64_t now) const;

    int32_t device_;
    int32_t port_ = -1;
    WindowPoint current_, previous_, start_;
    WindowPoint movement_;
    float speed_ = 0;
};

class CGestureUnknown : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t device, int64_t now, WindowPoint position);
    void Process(int64_t now) override;
};

class CGestureTap : public CSingleFingerGesture {
public:
    CGestureTap(int32_t device, int64_t now, WindowPoint current, WindowPoint start);
    void Process(int64_t now) override;

private:
    void ProcessCounting(int64_t now);
    void ProcessWaiting(int64_t now);
    int32_t tapCount_ = 0;
};

class CGestureDoubleTap : public CSingleFingerGesture {
public:
    CGestureDoubleTap(int32_t device, int64_t now, WindowPoint position);
    void Process(int64_t now) override;
};

class CGestureDrag : public CSingleFingerGesture {
public:
    CGestureDrag(int32_t device, int64_t now, WindowPoint start);
    void Process(int64_t now) override;
};

// Two fingers, found by their touch ids; a finger whose record has gone counts as lifted.
class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t kind, int64_t now, int32_t touch1, int32_t touch2);
    bool UsesTouch(int32_t device) const override;
    bool OwnsTouch(int32_t touchId) const override { return touchId == touch1_ || touchId == touch2_; }
    int32_t TouchCount() const override { return 2; }

protected:
    // The fingers' newest positions (kept from before when a record has gone); false when either
    // finger is lifted.
    bool ReadTouches();
    // Whether either finger's newest sample moved from the one before it.
    bool Moved() const;
    // The 15 entries of both fingers, then the pinch's or rotation's 8.
    int32_t FillEventMap(const char* centreName, float centreX, float centreY, const char* measure1, double value1,
                         const char* measure2, double value2) const;

    int32_t touch1_, touch2_;
    WindowPoint raw1_, raw2_;
    float inches1X_ = 0, inches1Y_ = 0, inches2X_ = 0, inches2Y_ = 0;
    int32_t port_ = -1;
};

class CGesturePinch : public CTwoFingerGesture {
public:
    CGesturePinch(int64_t now, int32_t touch1, int32_t touch2);
    void Process(int64_t now) override;

private:
    void Post(int32_t kind, double relative, double absolute);
    float midpointX_ = 0, midpointY_ = 0;
    float startDistance_ = 0, previousDistance_ = 0;
};

class CGestureRotate : public CTwoFingerGesture {
public:
    CGestureRotate(int64_t now, int32_t touch1, int32_t touch2);
    void Process(int64_t now) override;

private:
    void Post(int32_t kind, double relativeDegrees, double absoluteDegrees);
    float pivotX_ = 0, pivotY_ = 0;
    float startAngle_ = 0, previousAngle_ = 0;
    float totalAngle_ = 0;
};

// The angle (radians, 0 to 2 pi) of the vector between two points in inches, measured from the
// y axis; false when the points coincide.
bool Gesture_Angle(float dx, float dy, float* angle);
// An angle difference wrapped into -pi .. pi.
float Gesture_WrapAngle(float angle);
