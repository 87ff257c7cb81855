// Chooses a skin by its catalogue position; writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_set_savefile_global_skin(const Script& s) {
    ChooseCosmetic(s, Skins(), s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_savefile_global_skin, GAME_FUNCTION(scr_set_savefile_global_skin));

}  // namespace
