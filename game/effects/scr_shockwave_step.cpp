// Ages every shockwave by a tick: it grows by a tenth of its growth and loses a tick of life, and
// one whose life has run out goes in the same step, so none is ever drawn at life 0.
#include "common/GameCode.h"
#include "effects/ShockwaveRecords.h"

namespace {

using namespace game;

constexpr double kGrowthPerTick = 10;

Value scr_shockwave_step(const Script& s) {
    const Value list = ShockwaveList(s);
    // The size is read on every pass: a removal moves the next record into this slot.
    for (int i = 0; i < int(s.Call<"ds_list_size">(list).Real()); ++i) {
        Value record = ShockwaveCopy(s, s.Call<"ds_list_find_value">(list, i));
        record.SetAt(kShockwaveScale, record.At(kShockwaveScale).Real() + record.At(kShockwaveGrowth).Real() / kGrowthPerTick);
        const double life = record.At(kShockwaveLife).Real() - 1;
        record.SetAt(kShockwaveLife, life);
        s.Call<"ds_list_set">(list, i, record);
        if (LessEqual(life, 0)) {
            s.Call<"ds_list_delete">(list, i);
            --i;
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_shockwave_step, GAME_FUNCTION(scr_shockwave_step));

}  // namespace
