// Unlocks a potion colour in the slot save; writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_potion_color(const Script& s) {
    UnlockCosmetic(s, Colors(), SaveKind::Slot, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_potion_color, GAME_FUNCTION(scr_unlock_potion_color));

}  // namespace
