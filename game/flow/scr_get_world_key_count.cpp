// How many secret levels of a world were finished with their key found.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_get_world_key_count(const Script& s) {
    const Value world = s.Arg(0);
    double count = 0;
    for (int j = 0; j < s.CallScript<"scr_get_levelcount_secrets">(world).Real(); ++j) {
        const Value letter = s.CallScript<"scr_convert_number_to_secret">(j);
        if (s.CallScript<"scr_get_levelstat">(world, letter, KEY).Truth()) ++count;
    }
    return Value(count);
}

GAME_SCRIPT_ASSET(scr_get_world_key_count, GAME_FUNCTION(scr_get_world_key_count));

}  // namespace
