// How many potion colours of the catalogue are unlocked in the global save.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_count_potion_colors(const Script& s) {
    return CountCosmetics(s, Colors());
}

GAME_SCRIPT_ASSET(scr_count_potion_colors, GAME_FUNCTION(scr_count_potion_colors));

}  // namespace
