// Ease-out from b to b + c over duration d, overshooting by s on the way.
#include "common/GameCode.h"

namespace {

using namespace game;

Value ease_out_back(const Script& s) {
    const double b = s.Real(1), c = s.Real(2), d = s.Real(3), overshoot = s.Real(4);
    const double u = s.Real(0) / d - 1;
    return c * (u * u * ((overshoot + 1) * u + overshoot) + 1) + b;
}

GAME_SCRIPT_ASSET(ease_out_back, GAME_FUNCTION(ease_out_back));

}  // namespace
