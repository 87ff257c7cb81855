/*
 * Both functions run as the linked picture: they change the globals first, then raise its user
 * event 10, so the event finds the new value.
 */
#include "options/OlderPanel.h"

namespace game::options {

void StepScale(const Code& picture, double towards) {
    // A scale already at its end, such as 5 stepped toward 5, stays there but is still applied and
    // shown again.
    picture.Set(Global<"scale">, picture.CallScript<"Approach">(picture.Get(Global<"scale">), towards, 1));
    picture.CallScript<"scr_change_setting_scale">(picture.Get(Global<"scale">));
    picture.Call<"event_user">(10);
}

void FlipTimer(const Code& picture) {
    const bool shown = !picture.Get(Global<"enabletimer">).Truth();
    picture.Set(Global<"enabletimer">, shown);
    picture.Set(Global<"enabletimer_level">, shown);
    picture.Call<"event_user">(10);
}

}  // namespace game::options
