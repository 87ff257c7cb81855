// The key of the last skin unlocked in the slot save, in the order of sale.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_last_skin_unlocked(const Script& s) {
    return KeyName(s, LastUnlockedCosmetic(s, Skins()));
}

GAME_SCRIPT_ASSET(scr_get_last_skin_unlocked, GAME_FUNCTION(scr_get_last_skin_unlocked));

}  // namespace
