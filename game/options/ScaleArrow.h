#pragma once

// An arrow of the older panel's window-scale control: pressed, it steps the scale toward its end
// on the linked scale picture, without a click.
#include "options/OlderPanel.h"

namespace game::options {

template <int Towards>
struct ScaleArrow {
    static void Create(const Code& code) {
        code.EventInherited();
        code.Set(Var<"stext">, gui::kNoone);
    }
    static void Pressed(const Code& code) {
        code.EventInherited();
        WithLink(code, Var<"stext">, [](const Code& picture) { StepScale(picture, Towards); });
    }
};

}  // namespace game::options
