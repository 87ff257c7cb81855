// The catalogue position of the chosen potion colour.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_savefile_global_potion_color(const Script& s) {
    return ChosenCosmetic(s, Colors());
}

GAME_SCRIPT_ASSET(scr_get_savefile_global_potion_color, GAME_FUNCTION(scr_get_savefile_global_potion_color));

}  // namespace
