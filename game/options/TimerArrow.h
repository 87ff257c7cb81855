#pragma once

// Either arrow of the older panel's speed-run timer switch: pressed, it flips the timer on the
// linked on/off picture, without a click. The two arrows do the same.
#include "options/OlderPanel.h"

namespace game::options {

struct TimerArrow {
    static void Create(const Code& code) {
        code.EventInherited();
        code.Set(Var<"stext">, gui::kNoone);
    }
    static void Pressed(const Code& code) {
        code.EventInherited();
        WithLink(code, Var<"stext">, FlipTimer);
    }
};

}  // namespace game::options

#define TIMER_ARROW_HANDLERS GAME_HANDLER(Create_0, ::game::options::TimerArrow::Create), GAME_HANDLER(Other_12, ::game::options::TimerArrow::Pressed)
