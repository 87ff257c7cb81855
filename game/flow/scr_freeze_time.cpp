// Holds the player and the timers still.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_freeze_time(const Script& s) {
    s.Set(Global<"freeze_time">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_freeze_time, GAME_FUNCTION(scr_freeze_time));

}  // namespace
