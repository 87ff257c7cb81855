// The rebind window's catch: the code joins the action's bindings, the controls are saved, the row
// that opened the window shows its new glyphs and the window hands the focus back to it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_rebind(const Script& s) {
    s.CallScript<"scr_add_binding_to_action">(s.Arg(0), s.Arg(1));
    s.CallScript<"scr_save_controls">();
    s.With(s.Arg(2), [](const Code& row) { row.Call<"event_user">(8); });
    s.CallScript<"scr_return_from_rebind_window">(s.Arg(0), s.Arg(2));
    return Value();
}

GAME_SCRIPT_ASSET(scr_rebind, GAME_FUNCTION(scr_rebind));

}  // namespace
