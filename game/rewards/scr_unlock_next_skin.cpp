// Sells the next skin: unlocks it in the slot save and the global save; false when none is left.
// Writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_next_skin(const Script& s) {
    return UnlockNextCosmetic(s, Skins());
}

GAME_SCRIPT_ASSET(scr_unlock_next_skin, GAME_FUNCTION(scr_unlock_next_skin));

}  // namespace
