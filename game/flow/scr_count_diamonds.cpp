// How many levels of all worlds, normal and secret, carry the diamond mark.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_count_diamonds(const Script& s) { return Value(CountLevelStatsOfAllWorlds(s, DIAMOND, Secrets::Count)); }

GAME_SCRIPT_ASSET(scr_count_diamonds, GAME_FUNCTION(scr_count_diamonds));

}  // namespace
