/*
 * Moves an instance in steps of one unit until it touches or leaves an obstacle, and turns its
 * motion round after a collision. Each test goes through IsFree, which picks the kind of obstacle,
 * and each move through SetPosition, so the next step starts from the updated x and y.
 */
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/MotionMath.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps taken when no distance is given.
constexpr int32_t kUnboundedSteps = 1000;

bool IsFree(CInstance* self, float x, float y, bool againstAll) {
    return againstAll ? self->PlaceEmpty(x, y, INSTANCE_TARGET_ALL) : self->PlaceFree(x, y);
}

// round(distance) steps; a NaN or a distance beyond the integers gives none.
int32_t StepCount(float distance) {
    // A NaN fails this comparison and goes on to the conversion. In the default rounding mode
    // halves go to the even number: 2.5 gives 2 steps, 3.5 gives 4.
    if (distance <= 0) return kUnboundedSteps;
    return std::max(Double_TruncToInt32(std::nearbyint(double(distance))), 0);
}

}  // namespace

void CInstance::MoveContact(float moveDirection, float distance, bool againstAll) {
    if (!IsFree(this, x, y, againstAll)) return;
    const float radians = moveDirection * kMotionRadiansPerDegree;
    // The sine is negated because y grows downwards.
    const float dx = std::cos(radians), dy = -std::sin(radians);
    for (int32_t i = StepCount(distance); i > 0; --i) {
        if (!IsFree(this, x + dx, y + dy, againstAll)) return;
        SetPosition(x + dx, y + dy);
    }
}

void CInstance::MoveOutside(float moveDirection, float distance, bool againstAll) {
    if (IsFree(this, x, y, againstAll)) return;
    const float radians = moveDirection * kMotionRadiansPerDegree;
    const float dx = std::cos(radians), dy = -std::sin(radians);
    for (int32_t i = StepCount(distance); i > 0; --i) {
        // Moves first and tests afterwards, so when the steps run out the instance stays where the
        // last one put it.
        SetPosition(x + dx, y + dy);
        if (IsFree(this, x, y, againstAll)) return;
    }
}

void CInstance::MoveBounce(bool advanced, bool againstAll) {
    bool collided = false;
    if (!IsFree(this, x, y, againstAll)) {
        SetPosition(xPrevious, yPrevious);
        collided = true;
    }
    if (!advanced) {
        const bool fx = IsFree(this, x + hspeed_, y, againstAll);
        const bool fy = IsFree(this, x, y + vspeed_, againstAll);
        if (!fx) {
            SetHSpeed(-hspeed_);
            if (!fy) SetVSpeed(-vspeed_);
        } else if (fy) {
            // Each axis is free alone but the diagonal is not, as at a corner, so both speeds turn
            // round.
            if (!IsFree(this, x + hspeed_, y + vspeed_, againstAll)) {
                SetHSpeed(-hspeed_);
                SetVSpeed(-vspeed_);
            }
        } else {
            SetVSpeed(-vspeed_);
        }
        return;
    }
    // Free directions on either side of the motion, ten degrees apart; the new direction mirrors
    // the motion about the middle of the free gap.
    constexpr int kAngles = 35;
    const float base = std::nearbyint(direction_ / 10) * 10;
    auto freeAt = [&](float angle) {
        const float radians = angle * kMotionRadiansPerDegree;
        return IsFree(this, x + std::cos(radians) * speed_, y - std::sin(radians) * speed_, againstAll);
    };
    float lower = base;
    for (int i = 1; i <= kAngles; ++i) {
        lower = base - 10.0f * float(i);
        if (freeAt(lower)) break;
        collided = true;
    }
    float upper = base;
    for (int i = 1; i <= kAngles; ++i) {
        upper = base + 10.0f * float(i);
        if (freeAt(upper)) {
            // Nothing was hit at the start or on either side, so the direction stays.
            if (!collided) return;
            break;
        }
        collided = true;
    }
    // Moving at 30 degrees against an upright wall, with free angles found at -90 and 90, gives
    // -90 + 90 + 180 - 30 = 150.
    SetDirection(lower + upper + 180 - base);
}
