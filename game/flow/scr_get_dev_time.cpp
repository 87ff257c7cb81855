// A level's developer target time: a finish at or under it earns the diamond mark; -1 when it has none.
#include "flow/TargetTime.h"

namespace {

using namespace game;

Value scr_get_dev_time(const Script& s) {
    return TargetTime(s, Var<"list_worlds_dev_times">, Var<"list_worlds_dev_times_secrets">);
}

GAME_SCRIPT_ASSET(scr_get_dev_time, GAME_FUNCTION(scr_get_dev_time));

}  // namespace
