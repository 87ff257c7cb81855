// Schedules the remembered path, if there is one, from the caller, and forgets it.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_load_future_screen(const Script& s) {
    const Value path = s.Get(Global<"_GUI_next_element">);
    if (IsNoone(path)) return Value();
    s.CallScript<"scr_GUI_schedule">(path);
    s.Set(Global<"_GUI_next_element">, kNoone);
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_load_future_screen, GAME_FUNCTION(scr_GUI_load_future_screen));

}  // namespace
