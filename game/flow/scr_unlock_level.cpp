// Unlocks a level in the slot record, giving it a fresh stat entry when it has none. Writes no
// file.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLevelsField = 1;
constexpr int kUnlocked = 4;

Value scr_unlock_level(const Script& s) {
    const Value key = s.Call<"string">(s.Arg(0)).Text() + "-" + s.Call<"string">(s.Arg(1)).Text();
    const Value levels = s.CallScript<"scr_internal_get_map">(kLevelsField);
    Value entry = s.Call<"ds_map_find_value">(levels, key);
    if (!s.Call<"is_array">(entry).Truth()) entry = s.CallScript<"Array">(-1, 0, 0, false, false, false, false, false);
    entry.SetAt(kUnlocked, true);
    s.Call<"ds_map_set">(levels, key, entry);
    s.CallScript<"scr_internal_set_map">(kLevelsField, levels);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_level, GAME_FUNCTION(scr_unlock_level));

}  // namespace
