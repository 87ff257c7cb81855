// Cubic ease-in of the progress of x from `from` to `to` (not clamped).
#include "common/GameCode.h"

namespace {

using namespace game;

Value tween_cubic_in_output_01(const Script& s) {
    const double t = (s.Real(0) - s.Real(1)) / (s.Real(2) - s.Real(1));
    return t * t * t;
}

GAME_SCRIPT_ASSET(tween_cubic_in_output_01, GAME_FUNCTION(tween_cubic_in_output_01));

}  // namespace
