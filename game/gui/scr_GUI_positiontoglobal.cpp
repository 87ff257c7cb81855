// The GUI coordinates of a position local to the calling element: the positions of the element and
// of every ancestor below the menu root, which stands at (0, 0), added to it.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_positiontoglobal(const Script& s) {
    double x = s.Real(0), y = s.Real(1);
    for (Value element = s.Get(BuiltinVar<"id">);;) {
        const Value parent = s.GetOn(element, Var<"parent">);
        if (IsNoone(parent)) break;
        x += s.GetOn(element, BuiltinVar<"x">).Real();
        y += s.GetOn(element, BuiltinVar<"y">).Real();
        if (!s.Call<"instance_exists">(parent).Truth()) break;
        element = parent;
    }
    return s.CallScript<"Array">(x, y);
}

GAME_SCRIPT_ASSET(scr_GUI_positiontoglobal, GAME_FUNCTION(scr_GUI_positiontoglobal));

}  // namespace
