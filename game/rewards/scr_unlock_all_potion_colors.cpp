// Unlocks every potion colour in the slot save only; the global save keeps what can be worn.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_all_potion_colors(const Script& s) {
    UnlockAllCosmetics(s, Colors());
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_all_potion_colors, GAME_FUNCTION(scr_unlock_all_potion_colors));

}  // namespace
