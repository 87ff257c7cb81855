// Lets the player and the timers run again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unfreeze_time(const Script& s) {
    s.Set(Global<"freeze_time">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unfreeze_time, GAME_FUNCTION(scr_unfreeze_time));

}  // namespace
