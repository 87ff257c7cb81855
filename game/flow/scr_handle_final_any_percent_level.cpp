// Finishes the any% run once per slot, when the level just recorded is the last level of the
// fourth world: the credits follow the level, and the slot keeps its play time as the run's time.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kAnyPercentWorld = 3;
constexpr int kSlotTotalTime = 2, kSlotCompleteAnyPercent = 10, kSlotTimeAnyPercent = 11;

Value scr_handle_final_any_percent_level(const Script& s) {
    const Value slot = s.Get(Global<"savefile">);
    if (s.Call<"array_get">(slot, kSlotCompleteAnyPercent).Truth()) return Value();
    const Value manager = s.Get(Global<"manager">);
    const Value world = s.GetOn(manager, Var<"current_world">);
    if (!Equal(world, Value(kAnyPercentWorld))) return Value();
    const Value levels = s.Call<"ds_list_find_value">(s.GetOn(manager, Var<"list_worlds">), kAnyPercentWorld);
    if (!Equal(s.GetOn(manager, Var<"current_level">), Value(s.Call<"ds_list_size">(levels).Real() - 1))) return Value();
    s.Set(Global<"credits">, true);
    s.SetAt(Global<"savefile">, kSlotCompleteAnyPercent, true);
    s.SetAt(Global<"savefile">, kSlotTimeAnyPercent, s.Call<"array_get">(slot, kSlotTotalTime));
    s.CallScript<"scr_submit_any_percent_time">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_final_any_percent_level, GAME_FUNCTION(scr_handle_final_any_percent_level));

}  // namespace
