#include "runtime/instances/Instance.h"
#include "runtime/instances/MotionMath.h"

#include <algorithm>
#include <cmath>

void CInstance::AddMotion(float motionDirection, float amount) {
    const float radians = motionDirection * kMotionRadiansPerDegree;
    hspeed += std::cos(radians) * amount;
    vspeed -= std::sin(radians) * amount;
    UpdateSpeedDirection();
}

void CInstance::UpdateSpeedDirection() {
    const float h = hspeed, v = vspeed;
    float angle;
    if (h != 0) {
        // Screen y grows downward, so the angle is measured against -v.
        const float degrees = std::atan2(v, h) / kMotionRadiansPerDegree;
        angle = degrees <= 0 ? -degrees : 360 - degrees;
    } else {
        angle = v > 0 ? 270.0f : v < 0 ? 90.0f : 0.0f;
    }
    direction = std::fmod(Motion_Snap(angle), 360.0f);
    speed = Motion_Snap(std::sqrt(h * h + v * v));
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}

void CInstance::UpdateHVSpeed() {
    const float radians = direction * kMotionRadiansPerDegree;
    hspeed = Motion_Snap(std::cos(radians) * speed);
    vspeed = Motion_Snap(-std::sin(radians) * speed);
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}

void CInstance::ApplyFrictionGravity() {
    if (friction != 0) {
        const float s = speed;
        const float t = s > 0 ? s - friction : s + friction;
        // Friction brings the speed to rest; it never turns the motion round.
        if ((s > 0 && t < 0) || (s < 0 && t > 0)) {
            speed = 0;
            UpdateHVSpeed();
        } else if (s != 0 && t != s) {
            speed = t;
            UpdateHVSpeed();
        }
    }
    if (gravity != 0) {
        const float radians = gravityDirection * kMotionRadiansPerDegree;
        hspeed += std::cos(radians) * gravity;
        vspeed -= std::sin(radians) * gravity;
        UpdateSpeedDirection();
    }
}

void CInstance::MoveTowardsPoint(float targetX, float targetY, float newSpeed) {
    SetHSpeed(targetX - x);
    SetVSpeed(targetY - y);
    SetSpeed(newSpeed);
}

void CInstance::MoveSnap(float hsnap, float vsnap) {
    const float newX = hsnap > 0 ? std::nearbyint(x / hsnap) * hsnap : x;
    const float newY = vsnap > 0 ? std::nearbyint(y / vsnap) * vsnap : y;
    SetPosition(newX, newY);
}

void CInstance::SetPosition(float newX, float newY) {
    if (!skeleton && newX == x && newY == y) return;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    x = newX;
    y = newY;
    QueueCollisionUpdate();
}

void CInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    UpdateSpeedDirection();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    UpdateSpeedDirection();
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    UpdateHVSpeed();
}

void CInstance::SetDirection(float value) {
    float wrapped = std::fmod(value, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    direction = wrapped;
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

void CInstance::UpdateSimpleDrawFlag() {
    const bool simple = imageXScale == 1 && imageYScale == 1 && imageAngle == 0 && imageBlend == 0xffffff &&
                        imageAlpha == 1;
    instanceFlags = simple ? instanceFlags | INSTANCE_FLAG_SIMPLE_DRAW : instanceFlags & ~INSTANCE_FLAG_SIMPLE_DRAW;
}

InstancePathState& CInstance::PathState() {
    if (!pathState) pathState = new InstancePathState;
    return *pathState;
}

void CInstance::SetPathPosition(float value) { PathState().pathPosition = std::clamp(value, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float value) {
    PathState().pathPositionPrevious = std::clamp(value, 0.0f, 1.0f);
}
