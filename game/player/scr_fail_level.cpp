// Ends the attempt at the level in a death: counted and saved once, shown with shake, splatter, a
// phantom that carries the body's motion into the lava, the death sound and the screen wipe. The
// player's death event restarts the room once the wipe has run.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kDroplet = 240, kPhantom = 359, kLava = 100, kTransitionOut = 343;
constexpr int kDeathSound = 39;
constexpr int kSlotDeaths = 3;
constexpr double kShake = 5;
constexpr int kRed = 255;

// The body is the dying instance, or the player's object index standing for its instance.
Value scr_fail_level(const Script& s) {
    if (s.Get(Global<"death">).Truth()) return Value();
    s.Set(Global<"death">, true);
    const Value slot = s.Get(Global<"savefile">);
    s.Call<"array_set">(slot, kSlotDeaths, s.Call<"array_get">(slot, kSlotDeaths).Real() + 1);
    const Value manager = s.Get(Global<"manager">);
    s.CallScript<"scr_set_levelstats">(s.GetOn(manager, Var<"current_world">), s.GetOn(manager, Var<"current_level">),
                                       -1, s.Get(Global<"speedrun_timer_level">), 1, false, false);
    s.CallScript<"scr_save_savefile">();
    s.CallScript<"scr_check_achievements">();

    const Value body = s.Arg(0);
    const Value hsp = s.GetOn(body, Var<"hsp">), vsp = s.GetOn(body, Var<"vsp">);
    const Value direction = s.Call<"point_direction">(0, 0, hsp, vsp);
    s.CallScript<"scr_set_screenshake">(s.Call<"abs">(s.Call<"lengthdir_x">(kShake, direction)),
                                        s.Call<"abs">(s.Call<"lengthdir_y">(kShake, direction)));
    s.CallScript<"scr_splatter">(kDroplet, s.GetOn(body, BuiltinVar<"x">), s.GetOn(body, BuiltinVar<"y">), 100, 0, 5, 0,
                                 360, 0.5, 1, kRed);
    const Value phantom =
        s.Call<"instance_create_layer">(s.Get(BuiltinVar<"x">), s.Get(BuiltinVar<"y">), "Player", kPhantom);
    s.SetOn(phantom, Var<"hsp">, hsp);
    s.SetOn(phantom, Var<"vsp">, vsp);
    s.With(Value(kLava), [&](const Code& pool) { pool.CallScript<"scr_handle_lava_collision">(body); });
    s.SetOn(body, Var<"hsp">, 0);
    s.SetOn(body, Var<"vsp">, 0);
    s.Call<"audio_play_sound">(kDeathSound, 100, false, s.Get(Global<"sound_volume">));
    s.Call<"instance_create_layer">(0, 0, "GUI", kTransitionOut);
    return Value();
}

GAME_SCRIPT_ASSET(scr_fail_level, GAME_FUNCTION(scr_fail_level));

}  // namespace
