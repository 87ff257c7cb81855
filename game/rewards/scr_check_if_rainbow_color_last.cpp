// Whether the last potion colour unlocked in the slot save is the rainbow.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_check_if_rainbow_color_last(const Script& s) {
    return Equal(KeyName(s, LastUnlockedCosmetic(s, Colors())), Value("rainbow"));
}

GAME_SCRIPT_ASSET(scr_check_if_rainbow_color_last, GAME_FUNCTION(scr_check_if_rainbow_color_last));

}  // namespace
