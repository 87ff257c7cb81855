// Creates a screen of the object under the name as a child of each menu root.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_add_screen(const Script& s) {
    const Value object = s.Arg(0), name = s.Arg(1);
    s.With(Value(kGuiMenu), [&](const Code& root) { root.CallScript<"scr_GUI_create">(object, name); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_add_screen, GAME_FUNCTION(scr_GUI_add_screen));

}  // namespace
