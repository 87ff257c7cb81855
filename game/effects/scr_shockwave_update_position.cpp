// Moves every shockwave of a tag to a point; a tag that no shockwave has moves none.
#include "common/GameCode.h"
#include "effects/ShockwaveRecords.h"

namespace {

using namespace game;

Value scr_shockwave_update_position(const Script& s) {
    const Value list = ShockwaveList(s);
    const Value tag = s.Arg(0);
    for (int i = 0; i < int(s.Call<"ds_list_size">(list).Real()); ++i) {
        Value record = s.Call<"ds_list_find_value">(list, i);
        if (!Equal(record.At(kShockwaveTag), tag)) continue;
        record = ShockwaveCopy(s, record);
        record.SetAt(kShockwaveX, s.Arg(1));
        record.SetAt(kShockwaveY, s.Arg(2));
        s.Call<"ds_list_set">(list, i, record);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_shockwave_update_position, GAME_FUNCTION(scr_shockwave_update_position));

}  // namespace
