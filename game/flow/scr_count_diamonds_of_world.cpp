// How many levels of a world, normal and secret, carry the diamond mark.
#include "flow/ProgressCounts.h"

namespace {

using namespace game;

Value scr_count_diamonds_of_world(const Script& s) {
    return Value(CountLevelStats(s, s.Arg(0), DIAMOND, Secrets::Count));
}

GAME_SCRIPT_ASSET(scr_count_diamonds_of_world, GAME_FUNCTION(scr_count_diamonds_of_world));

}  // namespace
