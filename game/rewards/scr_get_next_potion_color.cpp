// The key of the potion colour after the one given in the catalogue, or -1.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_next_potion_color(const Script& s) {
    return NextCosmetic(s, Colors(), s.Arg(0));
}

GAME_SCRIPT_ASSET(scr_get_next_potion_color, GAME_FUNCTION(scr_get_next_potion_color));

}  // namespace
