// Sells the next potion colour: unlocks it in the slot save and the global save; false when none is
// left. Writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_next_potion_color(const Script& s) {
    return UnlockNextCosmetic(s, Colors());
}

GAME_SCRIPT_ASSET(scr_unlock_next_potion_color, GAME_FUNCTION(scr_unlock_next_potion_color));

}  // namespace
