// Downloads the entries of a board from one rank to another; the call's id, or a result that is not true
// when the service refuses it. The asset's name is the friends' executor's, and that one's asset
// holds the range download.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_execute_download_scores(const Script& s) {
    return ExecuteLeaderboardCall<"steam_download_scores", 3>(s);
}

GAME_SCRIPT_ASSET(scr_execute_download_scores_friends, GAME_FUNCTION(scr_execute_download_scores));

}  // namespace
