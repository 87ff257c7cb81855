// Unlocks a potion colour in the global save, where it can be worn; writes no file.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_unlock_potion_color_global(const Script& s) {
    UnlockCosmetic(s, Colors(), SaveKind::Global, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_potion_color_global, GAME_FUNCTION(scr_unlock_potion_color_global));

}  // namespace
