// Whether a value lies between two bounds, both included, given in either order.
#include "common/GameCode.h"

namespace {

using namespace game;

Value is_between(const Script& s) {
    const Value low = s.Call<"min">(s.Arg(1), s.Arg(2)), high = s.Call<"max">(s.Arg(1), s.Arg(2));
    const double value = s.Real(0);
    return LessEqual(low.Real(), value) && LessEqual(value, high.Real());
}

GAME_SCRIPT_ASSET(is_between, GAME_FUNCTION(is_between));

}  // namespace
