// Whether the slot has earned at least n diamond marks.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_reached_diamonds(const Script& s) {
    return Value(GreaterEqual(s.CallScript<"scr_count_diamonds">(), s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_reached_diamonds, GAME_FUNCTION(scr_check_if_reached_diamonds));

}  // namespace
