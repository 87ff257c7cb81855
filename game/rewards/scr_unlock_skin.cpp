// Unlocks a skin in the slot save; writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_skin(const Script& s) {
    UnlockCosmetic(s, Skins(), SaveKind::Slot, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_skin, GAME_FUNCTION(scr_unlock_skin));

}  // namespace
