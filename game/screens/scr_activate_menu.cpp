// Lets the open menu read input each step.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_activate_menu(const Script& s) {
    s.Set(Global<"menu_active">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_activate_menu, GAME_FUNCTION(scr_activate_menu));

}  // namespace
