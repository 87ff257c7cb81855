// Uploads the slot's total play time to the full run's board, whatever the run's state.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

constexpr int kTotalTime = 2;

Value scr_submit_any_percent_time(const Script& s) {
    s.CallScript<"scr_steamworks_request_upload_score">("Any%", s.Get(Global<"savefile">).At(kTotalTime));
    return Value();
}

GAME_SCRIPT_ASSET(scr_submit_any_percent_time, GAME_FUNCTION(scr_submit_any_percent_time));

}  // namespace
