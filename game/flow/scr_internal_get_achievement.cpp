// The slot's achievement map, decoded afresh; the caller owns it.
#include "flow/LevelStats.h"
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_get_achievement(const Script& s) { return ReadFieldMap(s, SlotRecord(), kSlotAchievements); }

GAME_SCRIPT_ASSET(scr_internal_get_achievement, GAME_FUNCTION(scr_internal_get_achievement));

}  // namespace
