// The outfit menu's potion colour choice: read, and chosen with the global save written at once.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_set_option_potion_color(const Script& s) {
    ChooseCosmetic(s, Colors(), s.Arg(0));
    s.CallScript<"scr_save_savefile_global">();
    return Value();
}

Value scr_get_option_potion_color(const Script& s) {
    return ChosenCosmetic(s, Colors());
}

GAME_SCRIPT_ASSET(scr_option_potion_color, GAME_FUNCTION(scr_set_option_potion_color), GAME_FUNCTION(scr_get_option_potion_color));

}  // namespace
