// Asks for the number of entries of a board.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_steamworks_request_get_leaderboard_entry_count(const Script& s) {
    return RequestLeaderboard<kEntryCount, 1>(s);
}

GAME_SCRIPT_ASSET(scr_steamworks_request_get_leaderboard_entry_count,
                  GAME_FUNCTION(scr_steamworks_request_get_leaderboard_entry_count));

}  // namespace
