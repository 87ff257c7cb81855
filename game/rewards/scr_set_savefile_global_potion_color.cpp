// Chooses a potion colour by its catalogue position; writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_set_savefile_global_potion_color(const Script& s) {
    ChooseCosmetic(s, Colors(), s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_savefile_global_potion_color, GAME_FUNCTION(scr_set_savefile_global_potion_color));

}  // namespace
