// Snaps a value to the nearest whole number only when it lies within the margin of one.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

Value scr_round_margin(const Script& s) {
    const double x = s.Real(0), margin = s.Real(1);
    const double fraction = s.Call<"frac">(std::fabs(x)).Real();
    if (Less(fraction, margin) || Greater(fraction, 1 - margin)) return s.Call<"round">(x);
    return x;
}

GAME_SCRIPT_ASSET(scr_round_margin, GAME_FUNCTION(scr_round_margin));

}  // namespace
