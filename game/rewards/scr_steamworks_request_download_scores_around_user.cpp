// Asks for the entries of a board from one offset to another around the user's own entry.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_steamworks_request_download_scores_around_user(const Script& s) {
    return RequestLeaderboard<kDownloadAroundUser, 3>(s);
}

GAME_SCRIPT_ASSET(scr_steamworks_request_download_scores_around_user,
                  GAME_FUNCTION(scr_steamworks_request_download_scores_around_user));

}  // namespace
