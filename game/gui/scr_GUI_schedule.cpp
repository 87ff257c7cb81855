// Asks every menu root for a screen change: the path, resolved from the source element (the
// caller when none is given), is activated in the root's next GUI pass. A later request before
// that pass replaces this one.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_GUI_schedule(const Script& s) {
    const Value path = s.Arg(0);
    const Value source = s.Arg(1).IsUndefined() ? s.Get(BuiltinVar<"id">) : s.Arg(1);
    s.With(Value(kGuiMenu), [&](const Code& root) {
        root.Set(Var<"scheduled_path">, path);
        root.Set(Var<"scheduled_source">, source);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_GUI_schedule, GAME_FUNCTION(scr_GUI_schedule));

}  // namespace
