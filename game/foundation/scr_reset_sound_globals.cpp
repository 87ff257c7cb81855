// Once a frame and at each room start: at most one arrow-shot and one arrow-hit sound start per
// frame, and a gate-block sound only after four resets without one.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_reset_sound_globals(const Script& s) {
    s.Set(Global<"play_arrowshoot">, false);
    s.Set(Global<"play_arrowhit">, false);
    s.Set(Global<"play_switchblock_timer">, s.Get(Global<"play_switchblock_timer">).Real() - 1);
    return Value();
}

GAME_SCRIPT_ASSET(scr_reset_sound_globals, GAME_FUNCTION(scr_reset_sound_globals));

}  // namespace
