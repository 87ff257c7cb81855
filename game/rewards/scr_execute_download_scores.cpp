// Downloads the entries of a board of the user and the user's friends; the call's id, or a result that
// is not true when the service refuses it. The asset's name is the range download's, and that one's
// asset holds this one.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_execute_download_friends(const Script& s) {
    return ExecuteLeaderboardCall<"steam_download_friends_scores", 1>(s);
}

GAME_SCRIPT_ASSET(scr_execute_download_scores, GAME_FUNCTION(scr_execute_download_friends));

}  // namespace
