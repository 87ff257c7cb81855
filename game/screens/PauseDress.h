#pragma once

// What pausing and unpausing set together: the pause flag, the three HUD counter flags and the
// screen effects behind the menu.
#include "common/GameCode.h"

namespace game::pause {

struct ScreenEffects {
    double darkenAlpha, blurSteps, blurSigma;
};

inline void Dress(const Code& code, bool paused, const ScreenEffects& effects) {
    code.Set(Global<"pause">, paused);
    for (const GlobalName* counter : {&Global<"soul_counter">, &Global<"gold_counter">, &Global<"secret_key_counter">}) {
        code.Set(*counter, paused);
    }
    code.CallScript<"scr_screen_darken">(effects.darkenAlpha);
    code.CallScript<"scr_screen_blur">(effects.blurSteps, effects.blurSigma);
}

}  // namespace game::pause
