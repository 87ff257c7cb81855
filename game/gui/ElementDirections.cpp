#include "gui/ElementDirections.h"

#include "gui/GuiTree.h"

namespace game::gui {

void SetChildDirections(const Script& s, const VariableName* Direction::*field) {
    const Value child = ChildNamed(s, s.Get(BuiltinVar<"id">), s.Arg(0));
    // The map's "noone" entry names no element either.
    if (IsNoone(child)) {
        s.Call<"show_error">("Non existing GUI element referenced, check your names", true);
        return;
    }
    for (int d = 0; d < 4; ++d) s.SetOn(child, *(kDirections[d].*field), s.Arg(d + 1));
}

}  // namespace game::gui
