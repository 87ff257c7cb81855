// Unlocks every skin in the slot save only; the global save keeps what can be worn.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_all_skins(const Script& s) {
    UnlockAllCosmetics(s, Skins());
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_all_skins, GAME_FUNCTION(scr_unlock_all_skins));

}  // namespace
