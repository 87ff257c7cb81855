// Throws a potion from the caller toward its aim at its throw strength and answers the potion.
#include "common/GameCode.h"
#include "player/PotionTrailTypes.h"

namespace {

using namespace game;

constexpr int kPotion = 353;
constexpr int kThrowSound = 19;

Value scr_handle_potionthrow(const Script& s) {
    const Value gain = s.Get(Global<"sound_volume">);
    // Runs before the potion is created, so the new potion's Create event comes after it.
    ReleaseDuePotionTrailTypes(s);
    const Value potion = s.Call<"instance_create_layer">(s.Get(BuiltinVar<"x">), s.Get(BuiltinVar<"y">), "Objects_Front", kPotion);
    const Value strength = s.Get(Var<"throw_strength">), angle = s.Get(Var<"throw_angle">);
    // Splits the strength along the aim: strength 10 at angle 90 gives hsp 0 and vsp -10, because
    // y grows downward.
    s.SetOn(potion, Var<"hsp">, s.Call<"lengthdir_x">(strength, angle));
    s.SetOn(potion, Var<"vsp">, s.Call<"lengthdir_y">(strength, angle));
    // The pitch is set on the sound asset, so it must come before the play call to affect this
    // throw.
    s.Call<"audio_sound_pitch">(kThrowSound, s.Call<"random_range">(0.9, 1.1));
    s.Call<"audio_play_sound">(kThrowSound, 100, false, gain);
    return potion;
}

GAME_SCRIPT_ASSET(scr_handle_potionthrow, GAME_FUNCTION(scr_handle_potionthrow));

}  // namespace
