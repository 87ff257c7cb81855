// Whether the slot has a recorded full run strictly faster than the ticks given.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_check_if_any_percent_time_is_lower_than(const Script& s) {
    const Value time = SlotValue(s, kSlotTimeAnyPercent);
    return Value(!Equal(time, Value(-1)) && Less(time, s.Arg(0)));
}

GAME_SCRIPT_ASSET(scr_check_if_any_percent_time_is_lower_than,
                  GAME_FUNCTION(scr_check_if_any_percent_time_is_lower_than));

}  // namespace
