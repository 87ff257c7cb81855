// Stops the menus reading input: play has the controls.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_deactivate_menu(const Script& s) {
    s.Set(Global<"menu_active">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_deactivate_menu, GAME_FUNCTION(scr_deactivate_menu));

}  // namespace
