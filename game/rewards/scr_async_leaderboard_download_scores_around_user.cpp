// Stores the entries of the answer to the download around the user accepted last.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_async_leaderboard_download_scores_around_user(const Script& s) {
    StoreDownloadAnswer(s, kDownloadAroundUser);
    return Value();
}

GAME_SCRIPT_ASSET(scr_async_leaderboard_download_scores_around_user,
                  GAME_FUNCTION(scr_async_leaderboard_download_scores_around_user));

}  // namespace
