// Saves the slot and goes back to the main menu.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_goto_mainmenu(const Script& s) {
    s.CallScript<"scr_save_savefile">();
    s.CallScript<"scr_goto_mainmenu_no_saving">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_goto_mainmenu, GAME_FUNCTION(scr_goto_mainmenu));

}  // namespace
