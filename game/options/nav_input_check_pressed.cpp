// Whether the menu navigation action went down in this step, as the menu root found it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value nav_input_check_pressed(const Script& s) {
    const Value root = s.Call<"asset_get_index">("obj_GUI_menu");
    return s.GetOn(root, Var<"nav_keys_pressed">).At(int(s.Real(0)));
}

GAME_SCRIPT_ASSET(nav_input_check_pressed, GAME_FUNCTION(nav_input_check_pressed));

}  // namespace
