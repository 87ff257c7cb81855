// The catalogue record of the last potion colour unlocked in the slot save, in the order of sale.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_last_potion_color_unlocked_struct(const Script& s) {
    return LastUnlockedCosmetic(s, Colors());
}

GAME_SCRIPT_ASSET(scr_get_last_potion_color_unlocked_struct, GAME_FUNCTION(scr_get_last_potion_color_unlocked_struct));

}  // namespace
