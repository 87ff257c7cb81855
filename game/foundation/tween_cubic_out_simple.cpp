// Cubic ease-out of t.
#include "common/GameCode.h"

namespace {

using namespace game;

// At t 0.5, u is -0.5 and the result is -0.125 + 1 = 0.875.
Value tween_cubic_out_simple(const Script& s) {
    const double u = s.Real(0) - 1;
    return u * u * u + 1;
}

GAME_SCRIPT_ASSET(tween_cubic_out_simple, GAME_FUNCTION(tween_cubic_out_simple));

}  // namespace
