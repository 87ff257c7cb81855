// Writes the manager's position into the slot, as world "_" level.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

// Joins current_world and current_level as text in element 0 of the savefile array: world 1, level
// 2 becomes "1_2". Only the array in memory changes; no file is written here.
constexpr int kSlotCurrentLevel = 0;

Value scr_set_current_level(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    const std::string position = s.Call<"string">(s.GetOn(manager, Var<"current_world">)).Text() + "_" +
                                 s.Call<"string">(s.GetOn(manager, Var<"current_level">)).Text();
    s.SetAt(Global<"savefile">, kSlotCurrentLevel, position);
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_current_level, GAME_FUNCTION(scr_set_current_level));

}  // namespace
