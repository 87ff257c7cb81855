// The timer text of a tick count (60 ticks a second); -1, no time, shows as the empty text.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_ticks_to_timer(const Script& s) {
    const double ticks = s.Real(0);
    if (Equal(ticks, -1)) return "";
    return s.CallScript<"timeFormat">(ticks * 1000 / 60, true);
}

GAME_SCRIPT_ASSET(scr_ticks_to_timer, GAME_FUNCTION(scr_ticks_to_timer));

}  // namespace
