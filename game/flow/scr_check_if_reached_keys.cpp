// Whether the slot has found at least n souls, counted from the levels' collectables and not from the
// souls left to spend. The asset of this name holds the souls test, and the souls asset the keys test.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_reached_souls(const Script& s) {
    return Value(GreaterEqual(s.CallScript<"scr_count_souls">(), s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_reached_keys, GAME_FUNCTION(scr_check_if_reached_souls));

}  // namespace
