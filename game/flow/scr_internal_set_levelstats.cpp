// Puts a level's stat array into a decoded level map, keeps the map as the slot record's text and
// destroys it. Writes no file.
#include "flow/LevelStats.h"
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_set_levelstats(const Script& s) {
    const Value map = s.Arg(2);
    s.Call<"ds_map_set">(map, LevelKey(s, s.Arg(0), s.Arg(1)), s.Arg(3));
    StoreFieldMap(s, SlotRecord(), kSlotLevels, map);
    return Value();
}

GAME_SCRIPT_ASSET(scr_internal_set_levelstats, GAME_FUNCTION(scr_internal_set_levelstats));

}  // namespace
