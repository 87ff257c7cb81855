// Lets the game's time and gameplay run again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unpause(const Script& s) {
    s.Set(Global<"pause">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unpause, GAME_FUNCTION(scr_unpause));

}  // namespace
