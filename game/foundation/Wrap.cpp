// Brings a value into [min, max] by whole periods: max - min + 1 for whole values (both ends
// belong to the range), max - min for fractional ones.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

// Once near the range, a value settles within two passes; a walk that takes longer never settles
// (a whole value between the ends of a range whose ends are not whole comes and goes for ever).
constexpr int kWalkPasses = 4;

// The value moved toward [min, max] by whole periods, to within two periods of it, so that the
// walk below has only the last steps to take however far away the value starts.
double NearRange(double value, double min, double max, double period) {
    const double above = std::floor((value - max) / period) - 1;
    if (above >= 1) return value - above * period;
    const double below = std::floor((min - value) / period) - 1;
    if (below >= 1) return value + below * period;
    return value;
}

double WrapWhole(double value, double min, double max) {
    const double period = max - min + 1;
    double wrapped = NearRange(value, min, max, period);
    for (int pass = 0; pass < kWalkPasses; ++pass) {
        if (Greater(wrapped, max)) {
            wrapped += min - max - 1;
        } else if (Less(wrapped, min)) {
            wrapped += max - min + 1;
        } else {
            return wrapped;
        }
    }
    return value;
}

double WrapFraction(double value, double min, double max) {
    double wrapped = NearRange(value, min, max, max - min);
    double previous = wrapped + 1;
    for (int pass = 0; pass < kWalkPasses; ++pass) {
        if (Equal(wrapped, previous)) return wrapped;
        previous = wrapped;
        if (Less(wrapped, min)) {
            wrapped = max - (min - wrapped);
        } else if (Greater(wrapped, max)) {
            wrapped = min + (wrapped - max);
        }
    }
    return value;
}

Value Wrap(const Script& s) {
    const double value = s.Real(0), min = s.Real(1), max = s.Real(2);
    // No period brings such a value in: it stays as it is.
    if (!std::isfinite(value) || !std::isfinite(min) || !std::isfinite(max)) return value;
    if (!Less(min, max)) {
        Log("Wrap: the range %g to %g is empty, %g is left as it is", min, max, value);
        return value;
    }
    return Equal(std::fmod(value, 1.0), 0.0) ? WrapWhole(value, min, max) : WrapFraction(value, min, max);
}

GAME_SCRIPT_ASSET(Wrap, GAME_FUNCTION(Wrap));

}  // namespace
