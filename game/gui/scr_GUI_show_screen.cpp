// Asks each menu root for the screen at a path, the root being the source of the request.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_show_screen(const Script& s) {
    const Value path = s.Arg(0);
    s.With(Value(kGuiMenu), [&](const Code& root) { root.CallScript<"scr_GUI_schedule">(path); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_show_screen, GAME_FUNCTION(scr_GUI_show_screen));

}  // namespace
