// Starts the player's goal sequence: the manager switches to it once the goal is raised. A level
// finished goes on as the player's creation chose; a secret entrance leads into its secret level.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLevelEndSound = 30;

void RaiseGoal(const Code& code) {
    code.Set(Global<"goal">, true);
    code.Call<"audio_play_sound">(kLevelEndSound, 100, false, code.Get(Global<"sound_volume">));
}

Value scr_level_end(const Script& s) {
    RaiseGoal(s);
    return Value();
}

Value scr_level_end_secret(const Script& s) {
    s.Set(Var<"script_end">, s.Get(Global<"scr_goto_level">));
    Value args = s.Call<"array_create">(0);
    args.SetAt(0, s.GetOn(s.Get(Global<"manager">), Var<"current_world">));
    args.SetAt(1, s.Arg(0));
    s.Set(Var<"script_end_args">, args);
    RaiseGoal(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_level_end, GAME_FUNCTION(scr_level_end), GAME_FUNCTION(scr_level_end_secret));

}  // namespace
