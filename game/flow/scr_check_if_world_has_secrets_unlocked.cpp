// Whether any secret level of a world is unlocked, looking at every secret letter, even those no
// world uses.
#include "flow/LevelStats.h"
#include "flow/SecretLetters.h"

namespace {

using namespace game;

Value scr_check_if_world_has_secrets_unlocked(const Script& s) {
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    bool unlocked = false;
    for (const char* letter : kSecretLetters) {
        unlocked = s.CallScript<"scr_check_level_array_unlocked">(map, s.Arg(0), letter).Truth() || unlocked;
    }
    s.Call<"ds_map_destroy">(map);
    return Value(unlocked);
}

GAME_SCRIPT_ASSET(scr_check_if_world_has_secrets_unlocked, GAME_FUNCTION(scr_check_if_world_has_secrets_unlocked));

}  // namespace
