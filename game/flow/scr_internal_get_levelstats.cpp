// The level map of the slot record, decoded afresh; the caller owns it and destroys it, or hands it
// to scr_internal_set_levelstats.
#include "flow/LevelStats.h"
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_get_levelstats(const Script& s) { return ReadFieldMap(s, SlotRecord(), kSlotLevels); }

GAME_SCRIPT_ASSET(scr_internal_get_levelstats, GAME_FUNCTION(scr_internal_get_levelstats));

}  // namespace
