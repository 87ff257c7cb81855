#include "simulation/FrameClock.h"

#include "runtime/threads/Timing.h"

#include <climits>
#include <cmath>

CFrameClock GameSpeedClock;

namespace {

// What a measuring clock reports before it has measured a frame.
constexpr double kUnmeasuredRate = 30;
constexpr double kSecond = 1000000;

// The fixed step in whole microseconds (16,666 at 60 per second); a rate so small that the step
// leaves the int64 range takes the longest step there is.
int64_t FixedStep(double fps) {
    const double step = std::trunc(kSecond / fps);
    return step < 9.2e18 ? int64_t(step) : INT64_MAX;
}

// Clock values stop at the end of the int64 range instead of wrapping.
int64_t AddSaturated(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace

void CFrameClock::Reset() {
    elapsed = 0;
    last = fps > 0 ? Timing_Now() : 0;
    delta = 0;
    paused = false;
}

void CFrameClock::SetFPS(double rate) {
    fps = rate;
    Reset();
}

void CFrameClock::Tick() {
    const int64_t now = fps > 0 ? AddSaturated(last, FixedStep(fps)) : Timing_Now();
    delta = now - last;
    last = now;
    if (!paused) elapsed = AddSaturated(elapsed, delta);
}

double CFrameClock::GetFPS() const {
    if (fps > 0) return fps;
    if (delta > 0) return kSecond / double(delta);
    return kUnmeasuredRate;
}
