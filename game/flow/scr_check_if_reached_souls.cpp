// Whether the slot has found at least n secret keys. The asset of this name holds the keys test, and
// the keys asset the souls test.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_check_if_reached_keys(const Script& s) {
    return Value(GreaterEqual(SlotValue(s, kSlotSecretKeys), s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_reached_souls, GAME_FUNCTION(scr_check_if_reached_keys));

}  // namespace
