// Whether every level of a world, normal and secret, carries the diamond mark.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_check_if_world_diamond(const Script& s) { return Value(AllLevelStatsSet(s, s.Arg(0), DIAMOND)); }

GAME_SCRIPT_ASSET(scr_check_if_world_diamond, GAME_FUNCTION(scr_check_if_world_diamond));

}  // namespace
