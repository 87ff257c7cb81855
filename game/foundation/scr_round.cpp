// Rounds by the fractional part with its sign: halves go up, and a negative number with a
// fraction always goes down.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

Value scr_round(const Script& s) {
    const double x = s.Real(0);
    return Less(s.Call<"frac">(x).Real(), 0.5) ? std::floor(x) : std::ceil(x);
}

GAME_SCRIPT_ASSET(scr_round, GAME_FUNCTION(scr_round));

}  // namespace
