// Switches every menu root on and asks it for a path, by default "|", which brings its tree back to
// its start chain in its next pass; from now on the manager hands the roots their passes.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_activate_menu(const Script& s) {
    const Value path = s.Arg(0).IsUndefined() ? Value("|") : s.Arg(0);
    s.With(Value(kGuiMenu), [&](const Code& root) {
        root.SetOn(Value(kGuiMenu), Var<"active">, true);
        root.Call<"event_user">(kFocusGained);
        root.CallScript<"scr_GUI_schedule">(path);
    });
    s.Set(Global<"menu_active">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_activate_menu, GAME_FUNCTION(scr_activate_menu));

}  // namespace
