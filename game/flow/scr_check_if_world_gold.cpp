// Whether every level of a world, normal and secret, carries the gold mark.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_check_if_world_gold(const Script& s) { return Value(AllLevelStatsSet(s, s.Arg(0), GOLD)); }

GAME_SCRIPT_ASSET(scr_check_if_world_gold, GAME_FUNCTION(scr_check_if_world_gold));

}  // namespace
