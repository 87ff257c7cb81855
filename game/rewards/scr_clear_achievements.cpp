// Clears every achievement of the game at the online service, in index order; the slot records
// keep theirs.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_clear_achievements(const Script& s) {
    const Value names = s.Get(Global<"list_achievements_names">);
    for (int i = 0; i < s.Call<"ds_list_size">(names).Real(); ++i) {
        s.Call<"steam_clear_achievement">(s.Call<"ds_list_find_value">(names, i));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_clear_achievements, GAME_FUNCTION(scr_clear_achievements));

}  // namespace
