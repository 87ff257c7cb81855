// Starts a shockwave: a record of its ten arguments, with the life kept twice so that the fade can
// divide by the life it started with.
#include "common/GameCode.h"
#include "effects/ShockwaveRecords.h"

namespace {

using namespace game;

constexpr int kArguments = 10;

Value scr_shockwave_create(const Script& s) {
    Value record = s.Call<"array_create">(int(kShockwaveSlots));
    for (int slot = 0, argument = 0; argument < kArguments; ++slot, ++argument) {
        record.SetAt(slot, s.Arg(argument));
        if (slot == kShockwaveLife) record.SetAt(++slot, s.Arg(argument));
    }
    s.Call<"ds_list_add">(ShockwaveList(s), record);
    return Value();
}

GAME_SCRIPT_ASSET(scr_shockwave_create, GAME_FUNCTION(scr_shockwave_create));

}  // namespace
