// Asks for the number of entries of a board; the call's id, or a result that is not true when the
// service refuses it.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_execute_download_leaderboard_entry_count(const Script& s) {
    return ExecuteLeaderboardCall<"steam_get_leaderboard_entry_count", 1>(s);
}

GAME_SCRIPT_ASSET(scr_execute_download_leaderboard_entry_count,
                  GAME_FUNCTION(scr_execute_download_leaderboard_entry_count));

}  // namespace
