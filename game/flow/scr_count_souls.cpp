// How many souls the slot has found: normal levels of all worlds finished with their collectable.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_count_souls(const Script& s) { return Value(CountLevelStatsOfAllWorlds(s, COLLECTABLE, Secrets::Skip)); }

GAME_SCRIPT_ASSET(scr_count_souls, GAME_FUNCTION(scr_count_souls));

}  // namespace
