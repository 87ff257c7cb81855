// Moves a value toward a target by a step, never past it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value Approach(const Script& s) {
    const double value = s.Real(0), target = s.Real(1), step = s.Real(2);
    if (Less(value, target)) {
        const double moved = value + step;
        return Greater(moved, target) ? target : moved;
    }
    const double moved = value - step;
    return Less(moved, target) ? target : moved;
}

GAME_SCRIPT_ASSET(Approach, GAME_FUNCTION(Approach));

}  // namespace
