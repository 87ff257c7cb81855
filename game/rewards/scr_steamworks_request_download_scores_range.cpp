// Asks for the entries of a board from one rank to another, counted from 1.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_steamworks_request_download_scores_range(const Script& s) {
    return RequestLeaderboard<kDownloadRange, 3>(s);
}

GAME_SCRIPT_ASSET(scr_steamworks_request_download_scores_range,
                  GAME_FUNCTION(scr_steamworks_request_download_scores_range));

}  // namespace
