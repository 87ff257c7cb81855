// How many levels of a world, normal and secret, carry the gold mark.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_count_golds_of_world(const Script& s) { return Value(CountLevelStats(s, s.Arg(0), GOLD, Secrets::Count)); }

GAME_SCRIPT_ASSET(scr_count_golds_of_world, GAME_FUNCTION(scr_count_golds_of_world));

}  // namespace
