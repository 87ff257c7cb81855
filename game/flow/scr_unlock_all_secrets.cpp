// Unlocks every secret level of every world.
#include "common/GameCode.h"

namespace {

using namespace game;

// Goes through each world's secrets by number and converts each number first, because
// scr_unlock_level tells a secret from a normal level by the value it is given.
Value scr_unlock_all_secrets(const Script& s) {
    for (int world = 0; world < s.CallScript<"scr_get_worldcount">().Real(); ++world) {
        for (int j = 0; j < s.CallScript<"scr_get_levelcount_secrets">(world).Real(); ++j) {
            s.CallScript<"scr_unlock_level">(world, s.CallScript<"scr_convert_number_to_secret">(j));
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_all_secrets, GAME_FUNCTION(scr_unlock_all_secrets));

}  // namespace
