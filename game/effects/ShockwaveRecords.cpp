/*
 * Reaches the controller's shockwave list and copies single records.
 */
#include "effects/ShockwaveRecords.h"

namespace game {

Value ShockwaveList(const Code& code) { return code.GetOn(code.Get(Global<"shockwave_control">), Var<"list_shockwaves">); }

Value ShockwaveCopy(const Code& code, const Value& record) {
    Value copy = code.Call<"array_create">(int(kShockwaveSlots));
    // Slots 0 to 10 are copied, so the record must have all eleven.
    for (int slot = 0; slot < kShockwaveSlots; ++slot) copy.SetAt(slot, record.At(slot));
    return copy;
}

}  // namespace game
