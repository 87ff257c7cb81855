// Hands control back to the player.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unfreeze_player(const Script& s) {
    s.Set(Global<"freeze_player">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unfreeze_player, GAME_FUNCTION(scr_unfreeze_player));

}  // namespace
