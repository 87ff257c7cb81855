// Stores the entries of the answer to the range download accepted last: the board's global list.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_async_leaderboard_download_scores(const Script& s) {
    StoreDownloadAnswer(s, kDownloadRange);
    return Value();
}

GAME_SCRIPT_ASSET(scr_async_leaderboard_download_scores,
                  GAME_FUNCTION(scr_async_leaderboard_download_scores));

}  // namespace
