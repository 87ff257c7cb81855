// Stops the game's time and gameplay.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_pause(const Script& s) {
    s.Set(Global<"pause">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_pause, GAME_FUNCTION(scr_pause));

}  // namespace
