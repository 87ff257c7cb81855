// Uploads the best time of the manager's current level to the level's board; nothing when the
// level has no recorded time. Every call makes a new request, also for an unchanged time.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

constexpr int kBestTime = 0;
constexpr int kNoTime = -1;

Value scr_submit_best_time(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    const Value world = s.GetOn(manager, Var<"current_world">), level = s.GetOn(manager, Var<"current_level">);
    const Value best = s.CallScript<"scr_get_levelstat">(world, level, kBestTime);
    if (Equal(best, Value(kNoTime))) return Value();
    const Value board = s.CallScript<"scr_get_leaderboard_level_name_english">(world, level);
    s.CallScript<"scr_steamworks_request_upload_score">(board, best);
    return Value();
}

GAME_SCRIPT_ASSET(scr_submit_best_time, GAME_FUNCTION(scr_submit_best_time));

}  // namespace
