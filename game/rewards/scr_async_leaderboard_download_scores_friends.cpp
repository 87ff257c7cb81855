// Stores the entries of the answer to the friends' download accepted last.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_async_leaderboard_download_scores_friends(const Script& s) {
    StoreDownloadAnswer(s, kDownloadFriends);
    return Value();
}

GAME_SCRIPT_ASSET(scr_async_leaderboard_download_scores_friends,
                  GAME_FUNCTION(scr_async_leaderboard_download_scores_friends));

}  // namespace
