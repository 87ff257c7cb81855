// How many skins of the catalogue are unlocked in the global save.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_count_skins(const Script& s) {
    return CountCosmetics(s, Skins());
}

GAME_SCRIPT_ASSET(scr_count_skins, GAME_FUNCTION(scr_count_skins));

}  // namespace
