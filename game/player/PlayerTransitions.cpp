/*
 * Counts the ticks of the player's death and goal transitions and acts on the tick when a timer
 * equals its transition time. Each step advances its own timer through Tick, so each must be
 * called once per tick. Death restarts the room, while a goal runs the script stored in
 * script_end.
 */
#include "player/PlayerTransitions.h"

#include <vector>

namespace game {

namespace {

constexpr int kReset = 7;
constexpr int kDroplet = 265;
constexpr int kMostEndArguments = 3;

double Tick(const Code& code, const VariableName& timer) {
    code.Set(timer, code.Get(timer).Real() + 1);
    return code.Get(timer).Real();
}

// The end script with the elements of its argument array, as many as it holds; an array longer
// than the script takes passes none.
void RunEndScript(const Code& code) {
    const Value args = code.Get(Var<"script_end_args">);
    const double count = code.Call<"array_length">(args).Real();
    std::vector<Value> passed;
    if (LessEqual(count, kMostEndArguments)) {
        for (int i = 0; Less(i, count); ++i) passed.push_back(args.At(i));
    }
    code.CallScriptValue(code.Get(Var<"script_end">), passed);
}

}  // namespace

void PlayerDeathStep(const Code& code) {
    // Equality makes this fire on a single tick: a timer starting at 0 with a time of 40 restarts
    // the room on the 40th call.
    if (Equal(Tick(code, Var<"timer_death">), code.Get(Var<"transition_out_time_death">).Real())) {
        code.Set(Global<"same_level">, true);
        code.Call<"room_restart">();
    }
}

void PlayerGoalStep(const Code& code) {
    const double timer = Tick(code, Var<"timer_goal">);
    // The reset action is ignored while a replay runs. After a reset the rest of this step still
    // runs.
    if (!code.Get(Global<"replay">).Truth() && code.CallScript<"scr_action_check_pressed">(kReset).Truth()) {
        code.CallScript<"scr_fail_level">(code.Get(BuiltinVar<"id">));
    }
    // Splatters droplets at the cauldron on every tick of the goal, not just the first.
    if (code.Get(Global<"entered_through_cauldron">).Truth()) {
        const Value cauldron = code.Get(Var<"cauldron">);
        code.CallScript<"scr_splatter">(kDroplet, code.GetOn(cauldron, BuiltinVar<"x">),
                                        code.GetOn(cauldron, BuiltinVar<"y">), 2, 3, 7, 70, 110, 0.5, 1,
                                        code.Call<"make_colour_rgb">(201, 37, 204));
    }
    if (Equal(timer, code.Get(Var<"transition_out_time_goal">).Real())) RunEndScript(code);
}

}  // namespace game
