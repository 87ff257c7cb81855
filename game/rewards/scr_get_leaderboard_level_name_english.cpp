// The board name of a level ("Level 1-1", "Level 3-B"): fixed English, whatever the language.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

Value scr_get_leaderboard_level_name_english(const Script& s) { return LeaderboardLevelName(s, "Level "); }

GAME_SCRIPT_ASSET(scr_get_leaderboard_level_name_english, GAME_FUNCTION(scr_get_leaderboard_level_name_english));

}  // namespace
