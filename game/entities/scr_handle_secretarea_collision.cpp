// The player touched a trigger: it reveals the area it names, plays the secret sound and is gone,
// so each trigger reveals once, whether or not an area carries its name.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSecretSound = 37;

Value scr_handle_secretarea_collision(const Script& s) {
    s.With(s.Arg(0), [](const Code& trigger) {
        trigger.CallScript<"scr_secretarea_enterable_reveal">(trigger.Get(Var<"secretarea_name">));
        trigger.Call<"audio_play_sound">(kSecretSound, 100, false, trigger.Get(Global<"sound_volume">));
        trigger.Call<"instance_destroy">();
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_secretarea_collision, GAME_FUNCTION(scr_handle_secretarea_collision));

}  // namespace
