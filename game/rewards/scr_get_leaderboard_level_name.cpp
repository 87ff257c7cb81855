// The title of a level's board in the player's language ("Level 1-1" in English).
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_get_leaderboard_level_name(const Script& s) {
    return LeaderboardLevelName(s, s.CallScript<"str">("ui.menu.level", Value()).Text() + " ");
}

GAME_SCRIPT_ASSET(scr_get_leaderboard_level_name, GAME_FUNCTION(scr_get_leaderboard_level_name));

}  // namespace
