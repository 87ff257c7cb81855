// Downloads the entries of a board around the user's own; the call's id, or a result that is not true
// when the service refuses it.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_execute_download_scores_around_user(const Script& s) {
    return ExecuteLeaderboardCall<"steam_download_scores_around_user", 3>(s);
}

GAME_SCRIPT_ASSET(scr_execute_download_scores_around_user, GAME_FUNCTION(scr_execute_download_scores_around_user));

}  // namespace
