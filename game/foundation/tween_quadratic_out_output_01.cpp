// Quadratic ease-out of the progress of x from `from` to `to` (not clamped).
#include "common/GameCode.h"

namespace {

using namespace game;

Value tween_quadratic_out_output_01(const Script& s) {
    const double t = (s.Real(0) - s.Real(1)) / (s.Real(2) - s.Real(1));
    return -1 * t * (t - 2);
}

GAME_SCRIPT_ASSET(tween_quadratic_out_output_01, GAME_FUNCTION(tween_quadratic_out_output_01));

}  // namespace
