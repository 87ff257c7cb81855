// The soul that waits beside the reaper: it fades in, and bursts with a sound when the reaper's
// slash destroys it.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kBurstType = 18, kBurstSystem = 2, kBurstCount = 50;
constexpr int kSoulSound = 6;
constexpr double kFade = 0.05;

void SoulCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 0);
    code.Set(BuiltinVar<"image_alpha">, 0);
}

void SoulTick(const Code& code) {
    const Value alpha = code.Get(BuiltinVar<"image_alpha">);
    if (Less(alpha.Real(), 1)) code.Set(BuiltinVar<"image_alpha">, code.CallScript<"Approach">(alpha, 1, kFade));
}

void SoulDestroy(const Code& code) {
    code.CallScript<"particles_create_burst">(kBurstType, kBurstSystem, kBurstCount, code.Get(BuiltinVar<"x">),
                                              code.Get(BuiltinVar<"y">), Value(), Value(), Value(), Value());
    code.Call<"audio_play_sound">(kSoulSound, 100, false, code.Get(Global<"sound_volume">));
}

GAME_OBJECT(obj_cutscene_soul, GAME_HANDLER(Create_0, SoulCreate), GAME_HANDLER(Other_12, SoulTick),
            GAME_HANDLER(Destroy_0, SoulDestroy));

}  // namespace
