/*
 * Turns the state of fingers into gesture events, with one small state machine per gesture that
 * Process(now) advances. A single finger begins as CGestureUnknown, which hands over to a tap or a
 * drag through Gesture_Start; a tap can start a double tap, and a press held too long becomes a
 * drag. Pinch and rotate instead look up two touches in the touch list and follow their distance
 * or angle. An event is made by collecting the instances under a point, filling a map and passing
 * both to Gesture_Post. A recogniser ends by setting its state to finished, and the thresholds
 * come from the shared g_GestureSettings at each check.
 */
#include "input/GestureRecognisers.h"

#include "data/structures/DSMapServices.h"
#include "graphics/surfaces/GuiTransform.h"
#include "input/GestureSettings.h"
#include "input/Gestures.h"
#include "input/InputState.h"
#include "input/TouchHistory.h"
#include "input/ViewPorts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Slightly below 180/pi, so half a turn converts to about 179.99999 degrees.
constexpr double kDegreesPerRadian = 57.295776;
// Times are kept in whole microseconds; dividing by this gives seconds for the speeds.
constexpr double kMicroseconds = 1000000.0;


// The key is a borrowed pointer, so a built string has to stay alive until MakeMap returns.
struct MapEntry {
    const char* key;
    double value;
};

// One map of the entries, all reals.
int32_t MakeMap(std::initializer_list<MapEntry> entries) {
    // Reads the first entry unchecked, so the list must not be empty. That pair creates the map
    // and is then offered again by the loop with the same value.
    const MapEntry& first = *entries.begin();
    const int32_t map = DS_CreateMapFromPairs(1, first.key, first.value, static_cast<const char*>(nullptr));
    for (const MapEntry& entry : entries) DS_MapTryAddReal(map, entry.key, entry.value);
    return map;
}

// A window point in the room, through the port when one was found.
void RoomPosition(int32_t port, float x, float y, int32_t* roomX, int32_t* roomY) {
    // Rounds down rather than towards zero, so -0.5 becomes -1 and points left of or above the
    // window do not fold onto pixel 0.
    const int32_t wx = int32_t(std::floor(x)), wy = int32_t(std::floor(y));
    // The general conversion comes first, so that the port's conversion, when there is a port, has
    // the last word.
    IO_WindowToRoom(wx, wy, roomX, roomY);
    if (port != -1) IO_WindowToRoomThroughPort(port, wx, wy, roomX, roomY);
}

}  // namespace

// The angle runs from the +y axis towards +x, between 0 and 2 pi: (0,1) gives 0, (1,0) pi/2,
// (0,-1) pi and (-1,0) 3 pi/2. Two coinciding points have no direction; then the result is false
// and *angle keeps its old value.
bool Gesture_Angle(float dx, float dy, float* angle) {
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length is refused too.
    if (!(length > 0)) return false;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    float a = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
    // acos covers only half the circle; a negative dx selects the other half.
    if (dx / length < 0) a = 2 * kPi - a;
    *angle = a;
    return true;
}

// Brings a difference of two angles into -pi to pi, the shorter way round. Going from 350 to 10
// degrees, for example, is -340 before and +20 after.
float Gesture_WrapAngle(float angle) {
    while (angle > kPi) angle -= 2 * kPi;
    while (angle < -kPi) angle += 2 * kPi;
    return angle;
}

CGesture::CGesture(int32_t kind_, int64_t now) : id(Gesture_NextId()), kind(kind_), startTime(now), lastUpdate(now) {}

// The previous position starts equal to the current one, so the differences are zero until the
// finger has been read again.
CSingleFingerGesture::CSingleFingerGesture(int32_t kind_, int32_t device, int64_t now, WindowPoint current,
                                           WindowPoint start)
    : CGesture(kind_, now), device_(device), current_(current), previous_(current), start_(start) {}

bool CSingleFingerGesture::Held() const { return IO_ButtonDown(1, device_) != 0; }

// Both limits are inclusive: with dragTime at 250000, a press is still inside at 250000
// microseconds and outside at 250001. The distance is that of the latest step in movement_, not
// the way covered since the start.
bool CSingleFingerGesture::WithinDragLimits(int64_t now) const {
    return now - startTime <= g_GestureSettings.dragTime &&
           Gesture_DistanceInches(float(movement_.x), float(movement_.y)) <= g_GestureSettings.dragDistance;
}

// Once the finger is up nothing changes, so current_ and previous_ keep the last step made while
// held. The release events and the flick test depend on that.
void CSingleFingerGesture::UpdatePosition(int64_t now) {
    if (!Held()) return;
    previous_ = current_;
    current_ = {IO_GetWindowMouseX(device_), IO_GetWindowMouseY(device_)};
    movement_ = {current_.x - previous_.x, current_.y - previous_.y};
    // Two updates with the same time would divide by zero; speed_ then keeps its former value.
    if (now > lastUpdate)
        speed_ = Gesture_DistanceInches(float(movement_.x), float(movement_.y)) / float(double(now - lastUpdate) / kMicroseconds);
    // Looks for a port until one is found and then keeps it, so a finger that slides into another
    // view is still converted through the first.
    if (port_ == -1) port_ = IO_FindPortAtWindowPoint(current_.x, current_.y);
}

// x and y are the reported position, px and py the point that the differences are measured from.
// All three points go through the same port, which keeps the room differences within one view.
int32_t CSingleFingerGesture::FillEventMap(int32_t x, int32_t y, int32_t px, int32_t py) const {
    int32_t roomX, roomY, roomPX, roomPY, roomSX, roomSY;
    RoomPosition(port_, float(x), float(y), &roomX, &roomY);
    RoomPosition(port_, float(px), float(py), &roomPX, &roomPY);
    RoomPosition(port_, float(start_.x), float(start_.y), &roomSX, &roomSY);
    float guiX, guiY, guiPX, guiPY, guiSX, guiSY;
    Display_TransformPoint(float(x), float(y), &guiX, &guiY);
    Display_TransformPoint(float(px), float(py), &guiPX, &guiPY);
    Display_TransformPoint(float(start_.x), float(start_.y), &guiSX, &guiSY);
    return MakeMap({{"gesture", double(id)},
                    {"touch", double(device_)},
                    {"posX", double(roomX)},
                    {"posY", double(roomY)},
                    {"rawposX", double(x)},
                    {"rawposY", double(y)},
                    {"guiposX", guiX},
                    {"guiposY", guiY},
                    {"diffX", double(roomX - roomPX)},
                    {"diffY", double(roomY - roomPY)},
                    {"rawdiffX", double(x - px)},
                    {"rawdiffY", double(y - py)},
                    {"guidiffX", double(guiX - guiPX)},
                    {"guidiffY", double(guiY - guiPY)},
                    {"rawstartposX", double(start_.x)},
                    {"rawstartposY", double(start_.y)},
                    {"guistartposX", guiSX},
                    {"guistartposY", guiSY},
                    {"viewstartposX", double(roomSX)},
                    {"viewstartposY", double(roomSY)}});
}

// Collects afresh under the current position, unlike a drag, which keeps the list from its start.
// A null extraKey adds nothing to the map.
void CSingleFingerGesture::PostHere(int32_t kind_, const char* extraKey, double extra) {
    Gesture_CollectInstances(kind_, current_.x, current_.y, &instances, false);
    const int32_t map = FillEventMap(current_.x, current_.y, previous_.x, previous_.y);
    if (extraKey) DS_MapTryAddReal(map, extraKey, extra);
    Gesture_Post(kind_, map, instances);
}

CGestureUnknown::CGestureUnknown(int32_t device, int64_t now, WindowPoint position)
    : CSingleFingerGesture(GESTURE_KIND_UNKNOWN, device, now, position, position) {}

// Decides what a press becomes. While held within the limits it waits; a release makes it a tap,
// and passing either limit makes it a drag. With dragTime at 250000, a still finger lifted after
// 100000 microseconds is a tap, and one still down after 300000 is a drag.
void CGestureUnknown::Process(int64_t now) {
    UpdatePosition(now);
    if (Held()) {
        if (WithinDragLimits(now)) return;
        // The drag is given the place of the press, not the place where the limit was passed.
        Gesture_Start(std::make_unique<CGestureDrag>(device_, now, start_));
    } else {
        // Created at the release, so the tap's double-tap time runs from the moment the finger
        // went up.
        Gesture_Start(std::make_unique<CGestureTap>(device_, now, current_, start_));
    }
    state = GESTURE_STATE_FINISHED;
}

CGestureTap::CGestureTap(int32_t device, int64_t now, WindowPoint current, WindowPoint start)
    : CSingleFingerGesture(GESTURE_KIND_TAP, device, now, current, start) {}

// The mode is read at every update, not fixed when the tap begins.
void CGestureTap::Process(int64_t now) {
    UpdatePosition(now);
    if (g_GestureSettings.tapCount)
        ProcessCounting(now);
    else
        ProcessWaiting(now);
}

// Each tap is posted as it ends, with the count of taps in a row.
void CGestureTap::ProcessCounting(int64_t now) {
    // startTime is reset at each change between waiting and pressing, so this measures the current
    // pause, not the whole series.
    const bool timeUp = now - startTime > g_GestureSettings.doubleTapTime;
    // start_ stays at the first press, so later taps are measured from there and cannot creep away
    // step by step.
    const bool far = Gesture_DistanceInches(float(current_.x - start_.x), float(current_.y - start_.y)) >=
                     g_GestureSettings.doubleTapDistance;
    switch (state) {
    case GESTURE_STATE_NEW:
        // The first update posts the tap at once, then opens the wait for the next press.
        tapCount_ = 1;
        PostHere(GESTURE_TAP, "tapcount", 1);
        startTime = now;
        state = GESTURE_STATE_RUNNING;
        break;
    case GESTURE_STATE_RUNNING:
        // The series ends when the pause is too long or the next press lands too far off. Nothing
        // is posted here, since the taps so far already were.
        if (timeUp || (Held() && far)) {
            state = GESTURE_STATE_FINISHED;
        } else if (Held()) {
            state = GESTURE_STATE_SECOND_PRESS;
            startTime = now;
            // The double tap gets its own recogniser beside this one, which goes on counting. The
            // test for 1 keeps a third or later press from starting another.
            if (tapCount_ == 1) Gesture_Start(std::make_unique<CGestureDoubleTap>(device_, now, current_));
        }
        break;
    case GESTURE_STATE_SECOND_PRESS:
        if (Held()) {
            if (WithinDragLimits(now)) return;
            Gesture_Start(std::make_unique<CGestureDrag>(device_, now, start_));
            state = GESTURE_STATE_FINISHED;
        } else {
            // Three quick taps thus post tapcount 1, 2 and 3, each at its release.
            ++tapCount_;
            PostHere(GESTURE_TAP, "tapcount", tapCount_);
            startTime = now;
            state = GESTURE_STATE_RUNNING;
        }
        break;
    default:
        break;
    }
}

// A single tap waits out the double-tap time, so that a double tap posts no tap.
void CGestureTap::ProcessWaiting(int64_t now) {
    // Tested before the finger is looked at, so a press that arrives too late no longer makes a
    // double tap.
    if (now - startTime > g_GestureSettings.doubleTapTime) {
        PostHere(GESTURE_TAP, "tapcount", 1);
        state = GESTURE_STATE_FINISHED;
        return;
    }
    if (!Held()) return;
    const bool near = Gesture_DistanceInches(float(current_.x - start_.x), float(current_.y - start_.y)) <
                      g_GestureSettings.doubleTapDistance;
    // A near second press posts nothing here; CGestureDoubleTap takes over and settles what the
    // pair was.
    if (near)
        Gesture_Start(std::make_unique<CGestureDoubleTap>(device_, now, current_));
    else
        PostHere(GESTURE_TAP, "tapcount", 1);
    state = GESTURE_STATE_FINISHED;
}

CGestureDoubleTap::CGestureDoubleTap(int32_t device, int64_t now, WindowPoint position)
    : CSingleFingerGesture(GESTURE_KIND_DOUBLE_TAP, device, now, position, position) {}

// Begins at the second press. A release within the drag limits posts the double tap; a longer hold
// turns the press into a drag instead.
void CGestureDoubleTap::Process(int64_t now) {
    UpdatePosition(now);
    if (Held()) {
        if (WithinDragLimits(now)) return;
        Gesture_Start(std::make_unique<CGestureDrag>(device_, now, start_));
        // With tap counting on, ProcessCounting has already posted the first tap, so posting it
        // here would repeat it.
        if (!g_GestureSettings.tapCount) {
            // The first tap of the pair was never posted: it is, at the press.
            Gesture_CollectInstances(GESTURE_TAP, start_.x, start_.y, &instances, false);
            const int32_t map = FillEventMap(start_.x, start_.y, previous_.x, previous_.y);
            DS_MapTryAddReal(map, "tapcount", 1);
            Gesture_Post(GESTURE_TAP, map, instances);
        }
    } else {
        PostHere(GESTURE_DOUBLE_TAP);
    }
    state = GESTURE_STATE_FINISHED;
}

CGestureDrag::CGestureDrag(int32_t device, int64_t now, WindowPoint start)
    : CSingleFingerGesture(GESTURE_KIND_DRAG, device, now, start, start) {}

// The start event is posted by the first update and the end by a later one, so even a finger that
// is lifted at once yields both, in that order.
void CGestureDrag::Process(int64_t now) {
    const int64_t previousUpdate = lastUpdate;
    UpdatePosition(now);
    if (state == GESTURE_STATE_NEW) {
        // One list for the whole drag: what lies under its start.
        instances.clear();
        for (int32_t kind_ : {GESTURE_DRAG_START, GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
            Gesture_CollectInstances(kind_, start_.x, start_.y, &instances, true);
        // Position and previous position are both the start, so the differences in this map are
        // zero.
        Gesture_Post(GESTURE_DRAG_START, FillEventMap(start_.x, start_.y, start_.x, start_.y), instances);
        state = GESTURE_STATE_RUNNING;
        return;
    }
    if (Held()) {
        // A finger that rests posts no dragging event, but the drag goes on.
        if (current_ == previous_) return;
        Gesture_Post(GESTURE_DRAGGING, FillEventMap(current_.x, current_.y, previous_.x, previous_.y), instances);
        return;
    }
    float velocityX = 0, velocityY = 0;
    // Without elapsed time the velocity stays zero instead of dividing by zero.
    if (now != previousUpdate) {
        // UpdatePosition froze the positions at the release, so this is the last held step over
        // the time since lastUpdate: 12 pixels in 16000 microseconds is 12 / 0.016 = 750 pixels a
        // second, turned into inches before the comparison with flickSpeed.
        const float seconds = float(double(now - previousUpdate) / kMicroseconds);
        velocityX = float(current_.x - previous_.x) / seconds;
        velocityY = float(current_.y - previous_.y) / seconds;
    }
    const bool flick = Gesture_DistanceInches(velocityX, velocityY) > g_GestureSettings.flickSpeed;
    const int32_t endMap = FillEventMap(current_.x, current_.y, previous_.x, previous_.y);
    DS_MapTryAddReal(endMap, "isflick", flick ? 1 : 0);
    Gesture_Post(GESTURE_DRAG_END, endMap, instances);
    if (flick) {
        // The place of release is collected for the flick as well, after the drag end has gone out
        // with the list from the start.
        Gesture_CollectInstances(GESTURE_FLICK, current_.x, current_.y, &instances, true);
        // Gets a map of its own, without the isflick key that endMap carries.
        Gesture_Post(GESTURE_FLICK, FillEventMap(current_.x, current_.y, previous_.x, previous_.y), instances);
    }
    state = GESTURE_STATE_FINISHED;
}

// Keeps the ids of the touches, not pointers to their records; the methods look them up at each
// use and must cope with one that is gone.
CTwoFingerGesture::CTwoFingerGesture(int32_t kind_, int64_t now, int32_t touch1, int32_t touch2)
    : CGesture(kind_, now), touch1_(touch1), touch2_(touch2) {}

// Takes a device, not a touch id. A touch that has left the list matches no device.
bool CTwoFingerGesture::UsesTouch(int32_t device) const {
    const TouchRecord* first = TouchList_Find(touch1_);
    const TouchRecord* second = TouchList_Find(touch2_);
    return (first && first->device == device) || (second && second->device == device);
}

// Refreshes both fingers and tells whether both are still down. A touch that is gone or has no
// sample keeps its last values, so an end event can still report where the finger was.
bool CTwoFingerGesture::ReadTouches() {
    const TouchRecord* records[2] = {TouchList_Find(touch1_), TouchList_Find(touch2_)};
    WindowPoint* raws[2] = {&raw1_, &raw2_};
    float* inches[2][2] = {{&inches1X_, &inches1Y_}, {&inches2X_, &inches2Y_}};
    bool down = true;
    for (int32_t i = 0; i < 2; ++i) {
        const TouchSample* newest = records[i] ? records[i]->Newest() : nullptr;
        if (newest) {
            *raws[i] = {newest->rawX, newest->rawY};
            *inches[i][0] = newest->x;
            *inches[i][1] = newest->y;
        }
        down = down && records[i] && !records[i]->released;
    }
    return down;
}

// True when at least one finger's two newest samples differ. A touch with a single sample counts
// as still.
bool CTwoFingerGesture::Moved() const {
    for (int32_t touch : {touch1_, touch2_}) {
        const TouchRecord* record = TouchList_Find(touch);
        const TouchSample* newest = record ? record->Newest() : nullptr;
        const TouchSample* before = record ? record->BeforeNewest() : nullptr;
        if (newest && before && (newest->rawX != before->rawX || newest->rawY != before->rawY)) return true;
    }
    return false;
}

int32_t CTwoFingerGesture::FillEventMap(const char* centre, float centreX, float centreY, const char* measure1,
                                        double value1, const char* measure2, double value2) const {
    // Either may be null by the time of an end event; the map then reports that touch as -1.
    const TouchRecord* first = TouchList_Find(touch1_);
    const TouchRecord* second = TouchList_Find(touch2_);
    int32_t room1X, room1Y, room2X, room2Y, roomCX, roomCY;
    RoomPosition(port_, float(raw1_.x), float(raw1_.y), &room1X, &room1Y);
    RoomPosition(port_, float(raw2_.x), float(raw2_.y), &room2X, &room2Y);
    RoomPosition(port_, centreX, centreY, &roomCX, &roomCY);
    float gui1X, gui1Y, gui2X, gui2Y, guiCX, guiCY;
    Display_TransformPoint(float(raw1_.x), float(raw1_.y), &gui1X, &gui1Y);
    Display_TransformPoint(float(raw2_.x), float(raw2_.y), &gui2X, &gui2Y);
    Display_TransformPoint(centreX, centreY, &guiCX, &guiCY);
    const std::string name(centre);
    // These strings need names of their own because the entries hold only their c_str() pointers.
    // For "midpoint" the keys are midpointX, rawmidpointX, guimidpointX and their Y partners.
    const std::string keys[6] = {name + "X", name + "Y", "raw" + name + "X", "raw" + name + "Y",
                                 "gui" + name + "X", "gui" + name + "Y"};
    return MakeMap({{"gesture", double(id)},
                    {"touch1", double(first ? first->device : -1)},
                    {"touch2", double(second ? second->device : -1)},
                    {"posX1", double(room1X)},
                    {"posY1", double(room1Y)},
                    {"rawposX1", double(raw1_.x)},
                    {"rawposY1", double(raw1_.y)},
                    {"guiposX1", gui1X},
                    {"guiposY1", gui1Y},
                    {"posX2", double(room2X)},
                    {"posY2", double(room2Y)},
                    {"rawposX2", double(raw2_.x)},
                    {"rawposY2", double(raw2_.y)},
                    {"guiposX2", gui2X},
                    {"guiposY2", gui2Y},
                    {keys[0].c_str(), double(roomCX)},
                    {keys[1].c_str(), double(roomCY)},
                    {keys[2].c_str(), centreX},
                    {keys[3].c_str(), centreY},
                    {keys[4].c_str(), guiCX},
                    {keys[5].c_str(), guiCY},
                    {measure1, value1},
                    {measure2, value2}});
}

CGesturePinch::CGesturePinch(int64_t now, int32_t touch1, int32_t touch2)
    : CTwoFingerGesture(GESTURE_KIND_PINCH, now, touch1, touch2) {}

void CGesturePinch::Post(int32_t kind_, double relative, double absolute) {
    Gesture_Post(kind_, FillEventMap("midpoint", midpointX_, midpointY_, "relativescale", relative, "absolutescale", absolute),
                 instances);
}

// The midpoint, port and instances are fixed at the first update, while the finger positions in
// the maps stay current. Relative scale compares with the last distance, absolute with the first:
// from 2 inches to 3 gives 1.5 and 1.5, then to 2.4 gives 0.8 and 1.2.
void CGesturePinch::Process(int64_t) {
    const bool down = ReadTouches();
    if (state == GESTURE_STATE_NEW) {
        midpointX_ = float(raw1_.x + raw2_.x) * 0.5f;
        midpointY_ = float(raw1_.y + raw2_.y) * 0.5f;
        startDistance_ = previousDistance_ = Gesture_DistanceInches(float(raw2_.x - raw1_.x), float(raw2_.y - raw1_.y));
        const int32_t mx = int32_t(std::floor(midpointX_)), my = int32_t(std::floor(midpointY_));
        port_ = IO_FindPortAtWindowPoint(mx, my);
        instances.clear();
        for (int32_t kind_ : {GESTURE_PINCH_IN, GESTURE_PINCH_START, GESTURE_PINCH_OUT, GESTURE_PINCH_END})
            Gesture_CollectInstances(kind_, mx, my, &instances, true);
        Post(GESTURE_PINCH_START, 1, 1);
        state = GESTURE_STATE_RUNNING;
        return;
    }
    if (!down) {
        // The end event carries scales of 1, not the final ones.
        Post(GESTURE_PINCH_END, 1, 1);
        state = GESTURE_STATE_FINISHED;
        return;
    }
    if (!Moved()) return;
    const float distance = Gesture_DistanceInches(float(raw2_.x - raw1_.x), float(raw2_.y - raw1_.y));
    if (!(previousDistance_ > 0)) return;
    const double relative = double(distance) / double(previousDistance_);
    const double absolute = startDistance_ == 0 ? 1.0 : double(distance) / double(startDistance_);
    previousDistance_ = distance;
    // A relative scale of exactly 1, as when both fingers move in parallel, posts neither event.
    if (relative > 1) Post(GESTURE_PINCH_OUT, relative, absolute);
    if (relative < 1) Post(GESTURE_PINCH_IN, relative, absolute);
}

CGestureRotate::CGestureRotate(int64_t now, int32_t touch1, int32_t touch2)
    : CTwoFingerGesture(GESTURE_KIND_ROTATE, now, touch1, touch2) {}

void CGestureRotate::Post(int32_t kind_, double relativeDegrees, double absoluteDegrees) {
    Gesture_Post(kind_, FillEventMap("pivot", pivotX_, pivotY_, "relativeangle", relativeDegrees, "absoluteangle", absoluteDegrees),
                 instances);
}

// Follows the direction from the first finger to the second, with pivot, port and instances fixed
// at the first update.
void CGestureRotate::Process(int64_t) {
    const bool down = ReadTouches();
    float angle = 0;
    const bool hasAngle = Gesture_Angle(inches2X_ - inches1X_, inches2Y_ - inches1Y_, &angle);
    if (state == GESTURE_STATE_NEW) {
        pivotX_ = float(raw1_.x + raw2_.x) * 0.5f;
        pivotY_ = float(raw1_.y + raw2_.y) * 0.5f;
        // If the fingers coincide at the start, angle is still 0 and serves as the first
        // direction.
        startAngle_ = previousAngle_ = angle;
        const int32_t px = int32_t(std::floor(pivotX_)), py = int32_t(std::floor(pivotY_));
        port_ = IO_FindPortAtWindowPoint(px, py);
        instances.clear();
        for (int32_t kind_ : {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END})
            Gesture_CollectInstances(kind_, px, py, &instances, true);
        Post(GESTURE_ROTATE_START, 0, 0);
        state = GESTURE_STATE_RUNNING;
        return;
    }
    if (!down) {
        // Unlike a pinch, the end reports the whole turn made, with a relative angle of 0.
        Post(GESTURE_ROTATE_END, 0, double(totalAngle_) * kDegreesPerRadian);
        state = GESTURE_STATE_FINISHED;
        return;
    }
    // previousAngle_ is kept when no direction can be read, so the next valid one includes the
    // turn made meanwhile.
    if (!hasAngle || angle == previousAngle_) return;
    const float change = Gesture_WrapAngle(angle - previousAngle_);
    // Summing the wrapped steps lets the total pass a full circle: two turns one way read as about
    // 720 degrees, not 0.
    totalAngle_ += change;
    previousAngle_ = angle;
    Post(GESTURE_ROTATING, double(change) * kDegreesPerRadian, double(totalAngle_) * kDegreesPerRadian);
}
