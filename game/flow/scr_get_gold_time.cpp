// A level's gold target time: a finish at or under it earns the gold mark; -1 when it has none.
#include "flow/TargetTime.h"

namespace {

using namespace game;

Value scr_get_gold_time(const Script& s) {
    return TargetTime(s, Var<"list_worlds_gold_times">, Var<"list_worlds_gold_times_secrets">);
}

GAME_SCRIPT_ASSET(scr_get_gold_time, GAME_FUNCTION(scr_get_gold_time));

}  // namespace
