// Silences the game in the frame its window loses the focus, when the player asked for that, and
// gives the master volume back as soon as the window has the focus again, whatever the choice is by
// then. No state of this game ducks the master gain, so the bare master volume is what it had.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_lost_focus(const Script& s) {
    if (s.Call<"os_is_paused">().Truth() && s.Get(Global<"mute_on_focus_loss">).Truth()) {
        s.Set(Global<"lost_focus">, true);
        s.Call<"audio_master_gain">(0);
    }
    if (s.Get(Global<"lost_focus">).Truth() && s.Call<"window_has_focus">().Truth()) {
        s.Call<"audio_master_gain">(s.Get(Global<"master_volume">));
        s.Set(Global<"lost_focus">, false);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_lost_focus, GAME_FUNCTION(scr_handle_lost_focus));

}  // namespace
