// Marks the screen at a path, resolved from each menu root, for destruction.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_schedule_remove_screen(const Script& s) {
    const Value path = s.Arg(0);
    s.With(Value(kGuiMenu), [&](const Code& root) { root.CallScript<"scr_GUI_schedule_destroy">(path); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_schedule_remove_screen, GAME_FUNCTION(scr_GUI_schedule_remove_screen));

}  // namespace
