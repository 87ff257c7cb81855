/*
 * Keeps an instance's motion in two forms, components on one side and speed with direction on the
 * other, and derives one from the other after a change. UpdateSpeedDirection follows writes to the
 * components, UpdateHVSpeed writes to speed or direction. Directions are degrees counted
 * anticlockwise as seen on screen. Changes to position, scale, angle or mask also mark the box
 * dirty and queue a collision update.
 */
#include "runtime/instances/Instance.h"
#include "runtime/instances/MotionMath.h"

#include <algorithm>
#include <cmath>

void CInstance::AddMotion(float motionDirection, float amount) {
    const float radians = motionDirection * kMotionRadiansPerDegree;
    hspeed_ += std::cos(radians) * amount;
    vspeed_ -= std::sin(radians) * amount;
    UpdateSpeedDirection();
}

void CInstance::UpdateSpeedDirection() {
    const float h = hspeed_, v = vspeed_;
    float angle;
    if (h != 0) {
        // Screen y grows downward, so the angle is measured against -v.
        const float degrees = std::atan2(v, h) / kMotionRadiansPerDegree;
        // With h = 1 and v = 1, down and to the right, atan2 gives 45 degrees and the angle is
        // 315; with v = -1 it gives -45 and the angle is 45.
        angle = degrees <= 0 ? -degrees : 360 - degrees;
    } else {
        angle = v > 0 ? 270.0f : v < 0 ? 90.0f : 0.0f;
    }
    // Snapping can lift an angle just under 360 to 360 itself, so the wrap comes after it and
    // turns that into 0.
    direction_ = std::fmod(Motion_Snap(angle), 360.0f);
    speed_ = Motion_Snap(std::sqrt(h * h + v * v));
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
    NoteMotion();
}

void CInstance::UpdateHVSpeed() {
    const float radians = direction_ * kMotionRadiansPerDegree;
    hspeed_ = Motion_Snap(std::cos(radians) * speed_);
    vspeed_ = Motion_Snap(-std::sin(radians) * speed_);
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
    NoteMotion();
}

void CInstance::ApplyFrictionGravity() {
    if (friction_ != 0) {
        const float s = speed_;
        // Positive friction works toward zero from either side: with friction 2, speed 5 becomes 3
        // and -5 becomes -3, while speed 1 would pass zero to -1 and is set to 0.
        const float t = s > 0 ? s - friction_ : s + friction_;
        // Friction brings the speed to rest; it never turns the motion round.
        if ((s > 0 && t < 0) || (s < 0 && t > 0)) {
            speed_ = 0;
            UpdateHVSpeed();
        } else if (s != 0 && t != s) {
            speed_ = t;
            UpdateHVSpeed();
        }
    }
    if (gravity_ != 0) {
        const float radians = gravityDirection_ * kMotionRadiansPerDegree;
        hspeed_ += std::cos(radians) * gravity_;
        vspeed_ -= std::sin(radians) * gravity_;
        UpdateSpeedDirection();
    }
}

void CInstance::MoveTowardsPoint(float targetX, float targetY, float newSpeed) {
    // The offsets serve as components just to set the direction, and SetSpeed then rescales them.
    // From (0, 0) to (3, 4) at speed 10, the components are first 3 and 4, speed 5, and end as 6
    // and 8.
    SetHSpeed(targetX - x);
    SetVSpeed(targetY - y);
    SetSpeed(newSpeed);
}

void CInstance::MoveSnap(float hsnap, float vsnap) {
    // In the default rounding mode halves go to the even multiple: with a snap of 16, both 24 and
    // 40 become 32. A snap of 0 or less leaves that axis alone.
    const float newX = hsnap > 0 ? std::nearbyint(x / hsnap) * hsnap : x;
    const float newY = vsnap > 0 ? std::nearbyint(y / vsnap) * vsnap : y;
    SetPosition(newX, newY);
}

void CInstance::SetPosition(float newX, float newY) {
    if (!skeleton_ && newX == x && newY == y) return;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    x = newX;
    y = newY;
    QueueCollisionUpdate();
    NoteMotion();  // a NaN position keeps the instance in the motion pass
}

void CInstance::SetHSpeed(float value) {
    if (value == hspeed_) return;
    hspeed_ = value;
    UpdateSpeedDirection();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed_) return;
    vspeed_ = value;
    UpdateSpeedDirection();
}

void CInstance::SetSpeed(float value) {
    if (value == speed_) return;
    speed_ = value;
    UpdateHVSpeed();
}

// Stores the seven values as given, because the setters would recompute the other form and
// overwrite values already restored. The caller has to supply components that agree with speed and
// direction.
void CInstance::RestoreMotion(const float (&motion)[7]) {
    direction_ = motion[0];
    speed_ = motion[1];
    friction_ = motion[2];
    gravityDirection_ = motion[3];
    gravity_ = motion[4];
    hspeed_ = motion[5];
    vspeed_ = motion[6];
    NoteMotion();
}

void CInstance::SetFriction(float value) {
    friction_ = value;
    NoteMotion();
}

void CInstance::SetGravity(float value) {
    gravity_ = value;
    NoteMotion();
}

void CInstance::SetDirection(float value) {
    // fmod keeps the sign, so -90 stays -90 here and the next line lifts it to 270.
    float wrapped = std::fmod(value, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    direction_ = wrapped;
    UpdateHVSpeed();
}

namespace {

// Stores a draw-transform value; a change dirties the box and the collision index.
void SetTransform(CInstance* instance, float* field, float value) {
    if (value == *field) return;
    *field = value;
    instance->UpdateSimpleDrawFlag();
    instance->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    instance->QueueCollisionUpdate();
}

}  // namespace

void CInstance::SetImageXScale(float value) { SetTransform(this, &imageXScale, value); }
void CInstance::SetImageYScale(float value) { SetTransform(this, &imageYScale, value); }
void CInstance::SetImageAngle(float value) { SetTransform(this, &imageAngle, value); }

void CInstance::SetMaskIndex(int32_t value) {
    if (value == maskIndex) return;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    maskIndex = value;
    QueueCollisionUpdate();
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index >= 0 && index < INSTANCE_ALARM_COUNT) alarm[index] = value;
}

int32_t CInstance::GetAlarm(int32_t index) const {
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? alarm[index] : -1;
}

// Blend and alpha count too, so code that writes those fields directly has to call this for the
// flag to follow.
void CInstance::UpdateSimpleDrawFlag() {
    const bool simple = imageXScale == 1 && imageYScale == 1 && imageAngle == 0 && imageBlend == 0xffffff &&
                        imageAlpha == 1;
    instanceFlags = simple ? instanceFlags | INSTANCE_FLAG_SIMPLE_DRAW : instanceFlags & ~INSTANCE_FLAG_SIMPLE_DRAW;
}

// Creates the state on the first call, so even setting a path position on an instance that has
// none allocates it and calls NoteMotion.
InstancePathState& CInstance::PathState() {
    if (!pathState_) {
        pathState_ = new InstancePathState;
        NoteMotion();
    }
    return *pathState_;
}

void CInstance::SetPathPosition(float value) { PathState().pathPosition = std::clamp(value, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float value) {
    PathState().pathPositionPrevious = std::clamp(value, 0.0f, 1.0f);
}

void CInstance::CopyMotionFrom(const CInstance& source) {
    direction_ = source.direction_;
    speed_ = source.speed_;
    friction_ = source.friction_;
    gravityDirection_ = source.gravityDirection_;
    gravity_ = source.gravity_;
    hspeed_ = source.hspeed_;
    vspeed_ = source.vspeed_;
    // A source without path state leaves this instance's own in place; otherwise the values are
    // copied into a state this instance owns, with the path origin set back to 0.
    if (source.pathState_) {
        if (!pathState_) pathState_ = new InstancePathState();
        *pathState_ = *source.pathState_;
        pathState_->pathOriginX = pathState_->pathOriginY = 0;
    }
    NoteMotion();
}
