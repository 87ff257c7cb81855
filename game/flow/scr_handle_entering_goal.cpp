// The goal's effects as the player enters it: the goal's shockwave from the player, a burst of
// particles, a shake along the player's motion and the screen wipe, which the player's goal
// transition outlasts by 15 ticks.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kBurstType = 3, kBurstSystem = 0, kBurstCount = 100;
constexpr double kShake = 2;
constexpr int kTransitionOut = 343;
constexpr double kTransitionLead = 15;

Value scr_handle_entering_goal(const Script& s) {
    const Value x = s.Get(BuiltinVar<"x">), y = s.Get(BuiltinVar<"y">);
    s.With(s.Arg(0), [&](const Code& goal) {
        goal.Set(Var<"x_shockwave">, x);
        goal.Set(Var<"y_shockwave">, y);
        goal.Call<"event_user">(5);
    });
    s.CallScript<"particles_create_burst">(kBurstType, kBurstSystem, kBurstCount, x, y, Value(), Value(), Value(), Value());
    const Value direction = s.Call<"point_direction">(0, 0, s.Get(Var<"hsp">), s.Get(Var<"vsp">));
    s.CallScript<"scr_set_screenshake">(s.Call<"abs">(s.Call<"lengthdir_x">(kShake, direction)),
                                        s.Call<"abs">(s.Call<"lengthdir_y">(kShake, direction)));
    const Value delay = s.Arg(1);
    const Value wipe = s.Call<"instance_create_layer">(0, 0, "GUI", kTransitionOut);
    s.SetOn(wipe, Var<"delay">, delay);
    s.Set(Var<"transition_out_time_goal">, delay.Real() + kTransitionLead);
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_entering_goal, GAME_FUNCTION(scr_handle_entering_goal));

}  // namespace
