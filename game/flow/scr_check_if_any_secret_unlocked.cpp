// Whether any secret level of any world of the catalogue is unlocked.
#include "flow/LevelStats.h"

namespace {

using namespace game;

// Stops at the first unlocked secret; a world without secret levels is passed over. The map is
// only read here and stays the caller's.
bool AnySecretUnlocked(const Code& code, const Value& map) {
    for (int world = 0; world < code.CallScript<"scr_get_worldcount">().Real(); ++world) {
        for (int j = 0; j < code.CallScript<"scr_get_levelcount_secrets">(world).Real(); ++j) {
            // The unlock check takes a bare number as a normal level, so the index must become a
            // letter first.
            const Value letter = code.CallScript<"scr_convert_number_to_secret">(j);
            if (code.CallScript<"scr_check_level_array_unlocked">(map, world, letter).Truth()) return true;
        }
    }
    return false;
}

Value scr_check_if_any_secret_unlocked(const Script& s) {
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    const bool found = AnySecretUnlocked(s, map);
    // The search has returned by now, whether or not it stopped early, so this one call frees the
    // map on both outcomes.
    s.Call<"ds_map_destroy">(map);
    return Value(found);
}

GAME_SCRIPT_ASSET(scr_check_if_any_secret_unlocked, GAME_FUNCTION(scr_check_if_any_secret_unlocked));

}  // namespace
