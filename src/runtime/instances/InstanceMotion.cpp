#include "runtime/instances/Instance.h"

#include <cmath>

namespace {

// Motion runs in single precision, angles converted with this factor.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// Values within 0.0001 of a whole number become that number, so that motion derived from other
// motion does not drift; ties round to even.
float Snap(float value) {
    const float whole = std::nearbyint(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

}  // namespace

void CInstance::AddMotion(float motionDirection, float amount) {
    const float radians = motionDirection * kRadiansPerDegree;
    hspeed += std::cos(radians) * amount;
    vspeed -= std::sin(radians) * amount;
    UpdateSpeedDirection();
}

void CInstance::UpdateSpeedDirection() {
    const float h = hspeed, v = vspeed;
    float angle;
    if (h != 0) {
        // Screen y grows downward, so the angle is measured against -v.
        const float degrees = std::atan2(v, h) / kRadiansPerDegree;
        angle = degrees <= 0 ? -degrees : 360 - degrees;
    } else {
        angle = v > 0 ? 270.0f : v < 0 ? 90.0f : 0.0f;
    }
    direction = std::fmod(Snap(angle), 360.0f);
    speed = Snap(std::sqrt(h * h + v * v));
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}
