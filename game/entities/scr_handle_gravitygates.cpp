// Flips the caller's gravity for every gravity gate whose centre line its path since the last test
// crosses, then starts the next path where the caller stands.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kGate = 46;
constexpr int kBurst = 20, kBurstSystem = 2, kBurstCount = 30;
constexpr int kSound = 38;

// A position on the centre line counts as its left side.
bool Crosses(double from, double to, double line) {
    return (LessEqual(to, line) && Greater(from, line)) || (LessEqual(from, line) && Greater(to, line));
}

// The turn of gravity with its burst, shockwave and sound, where the caller ends its move.
void Flip(const Script& s) {
    const Value x = s.Get(BuiltinVar<"x">), y = s.Get(BuiltinVar<"y">);
    s.Set(Var<"gravflip">, -s.Get(Var<"gravflip">).Real());
    s.CallScript<"particles_create_burst">(kBurst, kBurstSystem, kBurstCount, x, y);
    s.CallScript<"scr_shockwave_create">(3, x, y, 0.1, 0.65, 30, 1, 0.25, 0, "gravgate");
    s.Call<"audio_play_sound">(kSound, 100, false, s.Get(Global<"sound_volume">));
}

Value scr_handle_gravitygates(const Script& s) {
    const Value list = s.Call<"ds_list_create">();
    const Value x = s.Get(BuiltinVar<"x">), y = s.Get(BuiltinVar<"y">);
    const Value xprev = s.Get(Var<"xprev">), yprev = s.Get(Var<"yprev">);
    s.Call<"collision_line_list">(x, y, xprev, yprev, kGate, false, false, list, false);
    for (int i = 0; i < s.Call<"ds_list_size">(list).Real(); ++i) {
        const Value gate = s.Call<"ds_list_find_value">(list, i);
        const double line = s.GetOn(gate, BuiltinVar<"x">).Real() + s.GetOn(gate, BuiltinVar<"sprite_width">).Real() / 2;
        if (Crosses(xprev.Real(), x.Real(), line)) Flip(s);
    }
    s.Call<"ds_list_destroy">(list);
    s.Set(Var<"xprev">, s.Get(BuiltinVar<"x">));
    s.Set(Var<"yprev">, s.Get(BuiltinVar<"y">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_gravitygates, GAME_FUNCTION(scr_handle_gravitygates));

}  // namespace
