// Finishes the calling rebind window: the controls page will select the row again with its box
// already in place, the action counts as held in this step and the last, so that an input just
// bound to it is not taken as a fresh press in the next step, and the focus goes back to the row
// while the window is marked for destruction.
#include "gui/GuiTree.h"

namespace {

using namespace game;

Value scr_return_from_rebind_window(const Script& s) {
    const int action = int(s.Real(0));
    const Value rowName = s.GetOn(s.Arg(1), Var<"_name">);
    s.SetOn(gui::Find(s, "container_controls"), Var<"state_before_rebind">, rowName);
    s.SetAt(Global<"actions_last">, action, true);
    s.SetAt(Global<"actions_current">, action, true);
    s.Set(Var<"already_bound">, true);
    s.CallScript<"scr_destroy_rebind_window">("container_controls/" + rowName.Text());
    return Value();
}

GAME_SCRIPT_ASSET(scr_return_from_rebind_window, GAME_FUNCTION(scr_return_from_rebind_window));

}  // namespace
