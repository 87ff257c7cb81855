// Marks the element at a path to destroy itself, with its subtree, in its next second pass. False
// when the path names no element.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_schedule_destroy(const Script& s) {
    const Value element = Find(s, s.Arg(0));
    if (IsNoone(element)) return false;
    s.SetOn(element, Var<"destroy">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_schedule_destroy, GAME_FUNCTION(scr_GUI_schedule_destroy));

}  // namespace
