// Stops the player's control and movement while the level goes on.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_freeze_player(const Script& s) {
    s.Set(Global<"freeze_player">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_freeze_player, GAME_FUNCTION(scr_freeze_player));

}  // namespace
