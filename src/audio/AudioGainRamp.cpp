/*
 * Computes a linear gain ramp from the audio clock, in microseconds: Set fixes the start,
 * difference and end time, and Update derives the current value.
 */
#include "audio/AudioGainRamp.h"

#include "audio/mixer/AudioClock.h"

#include <cmath>

namespace {

// Longer ramps are held at this length (about 31 years), so the end time stays representable.
constexpr double kMaxDurationMicroseconds = 1e15;

}  // namespace

void AudioGainRamp::Init(AudioGainRamp* ramp, float value) { *ramp = {value, value, value, 0.0f, 0, 0, 0.0f}; }

void AudioGainRamp::Set(AudioGainRamp* ramp, float newTarget, double ms) {
    const int64_t now = AudioClock_Now();
    ramp->target = newTarget;
    // Written as a negation so that NaN also jumps at once.
    if (!(ms > 0.0)) {
        ramp->current = newTarget;
        ramp->endTime = now;
        return;
    }
    const double duration = std::fmin(ms * 1000.0, kMaxDurationMicroseconds);
    ramp->start = ramp->current;
    ramp->delta = newTarget - ramp->start;
    ramp->startTime = now;
    // From 1 to 0 in 500 ms, the duration is 500000; after 250000, t is 0.5 and the gain 0.5.
    ramp->inverseDuration = float(1.0 / duration);
    ramp->endTime = now + int64_t(duration);
}

void AudioGainRamp::Update(AudioGainRamp* ramp) {
    const int64_t now = AudioClock_Now();
    if (now < ramp->endTime) {
        float t = float(now - ramp->startTime) * ramp->inverseDuration;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        ramp->current = ramp->start + t * ramp->delta;
    } else {
        ramp->current = ramp->target;
    }
}
