// The remainder of a by b, at least 0 and below the size of b, for either sign of both.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

Value floormod(const Script& s) {
    const double a = s.Real(0), b = s.Real(1);
    const double quotient = Less(b, 0) ? std::ceil(a / b) : std::floor(a / b);
    return a - b * quotient;
}

GAME_SCRIPT_ASSET(floormod, GAME_FUNCTION(floormod));

}  // namespace
