// Shows the pause menu: the game stands still and the menu reads input.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_show_pausecontainer(const Script& s) {
    s.Set(Global<"pause">, true);
    s.Set(Global<"menu_active">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_show_pausecontainer, GAME_FUNCTION(scr_show_pausecontainer));

}  // namespace
