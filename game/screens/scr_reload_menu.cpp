// Starts the main-menu room again after a language change, so that its menus are built in the new
// language; `reloaded` tells the new menus to open the options screen again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_reload_menu(const Script& s) {
    s.Set(Global<"reloaded">, true);
    const Value mainMenu = s.GetOn(s.Get(Global<"manager">), Var<"meta_rooms">).At(1);
    s.Call<"room_goto">(mainMenu);
    return Value();
}

GAME_SCRIPT_ASSET(scr_reload_menu, GAME_FUNCTION(scr_reload_menu));

}  // namespace
