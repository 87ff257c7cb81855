// The catalogue position of the chosen skin.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_savefile_global_skin(const Script& s) {
    return ChosenCosmetic(s, Skins());
}

GAME_SCRIPT_ASSET(scr_get_savefile_global_skin, GAME_FUNCTION(scr_get_savefile_global_skin));

}  // namespace
