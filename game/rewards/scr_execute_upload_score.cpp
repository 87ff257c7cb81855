// Uploads a score to a board; the call's id, or a result that is not true when the service refuses it.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_execute_upload_score(const Script& s) {
    return ExecuteLeaderboardCall<"steam_upload_score", 2>(s);
}

GAME_SCRIPT_ASSET(scr_execute_upload_score, GAME_FUNCTION(scr_execute_upload_score));

}  // namespace
