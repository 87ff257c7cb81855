// The outfit menu's skin choice: read, and chosen with the global save written at once.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_set_option_skin(const Script& s) {
    ChooseCosmetic(s, Skins(), s.Arg(0));
    s.CallScript<"scr_save_savefile_global">();
    return Value();
}

Value scr_get_option_skin(const Script& s) {
    return ChosenCosmetic(s, Skins());
}

GAME_SCRIPT_ASSET(scr_option_skin, GAME_FUNCTION(scr_set_option_skin), GAME_FUNCTION(scr_get_option_skin));

}  // namespace
