// Completes the level at the goal the player reached: outside a replay the run is recorded, the
// next level unlocked, the any% run finished after the last level of the fourth world, the slot
// saved, the best time uploaded and the achievements checked; then the goal plays its effects and
// the level ends. The slot file holds the result before the goal transition starts.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kGoalDelay = 60;

Value scr_player_handle_levelstats_and_leaderboards(const Script& s) {
    if (!s.Get(Global<"replay">).Truth()) {
        const Value manager = s.Get(Global<"manager">);
        const Value world = s.GetOn(manager, Var<"current_world">), level = s.GetOn(manager, Var<"current_level">);
        const Value time = s.Get(Global<"speedrun_timer_level">);
        const Value recorded = s.CallScript<"scr_set_levelstats">(world, level, time, time, 0, s.Get(Var<"collectable_found">),
                                                                  s.Get(Var<"key_found">));
        if (recorded.Truth()) {
            s.Set(Global<"completed_level_time_value">, time);
            if (!s.CallScript<"scr_check_if_secret_level">(level).Truth()) s.CallScript<"scr_unlock_next_level">(world, level);
            s.CallScript<"scr_handle_final_any_percent_level">();
            s.CallScript<"scr_save_savefile">();
            s.CallScript<"scr_submit_best_time">();
            s.CallScript<"scr_check_achievements">();
        }
    }
    s.CallScript<"scr_handle_entering_goal">(s.Arg(0), kGoalDelay);
    s.CallScript<"scr_level_end">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_player_handle_levelstats_and_leaderboards,
                  GAME_FUNCTION(scr_player_handle_levelstats_and_leaderboards));

}  // namespace
