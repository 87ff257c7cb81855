// Asks for the entries of a board of the user and the user's friends.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_steamworks_request_download_scores_friends(const Script& s) {
    return RequestLeaderboard<kDownloadFriends, 1>(s);
}

GAME_SCRIPT_ASSET(scr_steamworks_request_download_scores_friends,
                  GAME_FUNCTION(scr_steamworks_request_download_scores_friends));

}  // namespace
