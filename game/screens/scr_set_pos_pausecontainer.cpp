// Puts a pause panel at a position at once: its glide finds it already at its target.
#include "gui/GuiTree.h"

namespace {

using namespace game;

Value scr_set_pos_pausecontainer(const Script& s) {
    const Value panel = s.CallScript<"scr_GUI_get">(s.Arg(0));
    const Value at = s.Arg(1);
    s.With(panel, [&](const Code& on) {
        on.Set(BuiltinVar<"x">, at);
        on.Set(BuiltinVar<"y">, at);
    });
    for (const VariableName* field : {&Var<"pos_x">, &Var<"target_x">, &Var<"pos_y">, &Var<"target_y">}) {
        s.SetOn(panel, *field, at);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_pos_pausecontainer, GAME_FUNCTION(scr_set_pos_pausecontainer));

}  // namespace
