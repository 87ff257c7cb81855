// Switches every menu root off: they stop drawing and the manager stops their passes. The trees,
// their states and any pending request stay for the next time the menu opens.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_deactivate_menu(const Script& s) {
    s.With(Value(kGuiMenu), [&](const Code& root) {
        root.SetOn(Value(kGuiMenu), Var<"active">, false);
        root.Call<"event_user">(kFocusLost);
    });
    s.Set(Global<"menu_active">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_deactivate_menu, GAME_FUNCTION(scr_deactivate_menu));

}  // namespace
