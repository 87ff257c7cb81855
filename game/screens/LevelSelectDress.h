#pragma once

// What the level select's decorations share: the tint that their creator hands over, and the
// framework's per-step pass, after which a decoration animates unless the pass has destroyed it.
#include "gui/GuiTree.h"

namespace game::level_select {

// Creation argument 3 of a tally icon or slash: its tint.
inline void TintedCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_blend">, gui::CreationArgument(code, 3));
}

// Runs the framework's pass; whether the element is still there to animate.
inline bool PassKept(const Code& code) {
    const Value self = code.Get(BuiltinVar<"id">);
    code.EventInherited();
    return code.Call<"instance_exists">(self).Truth();
}

}  // namespace game::level_select
