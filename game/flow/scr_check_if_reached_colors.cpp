// Whether at least n potion colours are unlocked in the global save, which every slot shares.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_reached_colors(const Script& s) {
    return Value(GreaterEqual(s.CallScript<"scr_count_potion_colors">(), s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_reached_colors, GAME_FUNCTION(scr_check_if_reached_colors));

}  // namespace
