// Chooses the calling arrow's frame: 0 when its row's option index stands at the arrow's limit,
// else 2 highlighted or 1 not.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kAtLimit = 0, kNormal = 1, kHighlighted = 2;

Value scr_check_option_limit_reached(const Script& s) {
    const Value index = s.GetOn(s.Get(Var<"parent">), Var<"options_index">);
    const int frame = Equal(index, s.Arg(0)) ? kAtLimit : s.Arg(1).Truth() ? kHighlighted : kNormal;
    s.Set(BuiltinVar<"image_index">, frame);
    return Value();
}

GAME_SCRIPT_ASSET(scr_check_option_limit_reached, GAME_FUNCTION(scr_check_option_limit_reached));

}  // namespace
