// Hands the focus to the element at the path and marks the calling window for destruction in the
// framework's next pass.
#include "gui/GuiTree.h"

namespace {

using namespace game;

Value scr_destroy_rebind_window(const Script& s) {
    s.CallScript<"scr_GUI_schedule">(s.Arg(0));
    s.CallScript<"scr_GUI_schedule_destroy">(s.Get(Var<"_name">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_destroy_rebind_window, GAME_FUNCTION(scr_destroy_rebind_window));

}  // namespace
