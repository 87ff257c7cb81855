// Hands the element at a path the focus a number of steps from now: its chain below ends at once,
// and the element counts the steps itself and asks for its activation while it is inactive. An
// element that keeps no count is never activated so. False when the path names no element.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_schedule_delayed(const Script& s) {
    const Value path = s.Arg(0);
    const Value element = Find(s, path);
    if (IsNoone(element)) return false;
    s.CallScript<"scr_GUI_deactivate_fully">(path);
    s.SetOn(element, Var<"timer">, 0);
    s.SetOn(element, Var<"duration_activate">, s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_schedule_delayed, GAME_FUNCTION(scr_GUI_schedule_delayed));

}  // namespace
