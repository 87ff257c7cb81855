// A lock on a hub gate: light blue while dark, white once lit; it clicks at each change, higher for
// the locks further along its gate.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kClickSound = 24;

Value Dark(const Code& code) { return code.Call<"make_colour_rgb">(84, 199, 255); }

void LockCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_blend">, Dark(code));
    code.Set(Var<"activated">, false);
    code.Set(Var<"number">, 0);
}

// The pitch is the sound's own, set before each click.
void Click(const Code& code) {
    code.Call<"audio_sound_pitch">(kClickSound, code.Get(Var<"number">).Real() / 24 + 0.2);
    code.Call<"audio_play_sound">(kClickSound, 100, false, code.Get(Global<"sound_volume">));
}

void LockLight(const Code& code) {
    code.Set(Var<"activated">, true);
    code.Set(BuiltinVar<"image_blend">, code.Call<"make_colour_rgb">(255, 255, 255));
    Click(code);
}

void LockDarken(const Code& code) {
    code.Set(Var<"activated">, false);
    code.Set(BuiltinVar<"image_blend">, Dark(code));
    Click(code);
}

GAME_OBJECT(obj_hub_w5_gate_lock, GAME_HANDLER(Create_0, LockCreate), GAME_HANDLER(Other_18, LockLight),
            GAME_HANDLER(Other_19, LockDarken));

}  // namespace
