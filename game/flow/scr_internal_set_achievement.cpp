// Sets an achievement's value in a decoded achievement map, keeps the map as the slot record's
// text and destroys it. Writes no file.
#include "flow/LevelStats.h"
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_set_achievement(const Script& s) {
    const Value map = s.Arg(1);
    s.Call<"ds_map_set">(map, s.Arg(0), s.Arg(2));
    StoreFieldMap(s, SlotRecord(), kSlotAchievements, map);
    return Value();
}

GAME_SCRIPT_ASSET(scr_internal_set_achievement, GAME_FUNCTION(scr_internal_set_achievement));

}  // namespace
