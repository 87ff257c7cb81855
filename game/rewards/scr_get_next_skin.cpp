// The key of the skin after the one given in the catalogue, or -1.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_next_skin(const Script& s) {
    return NextCosmetic(s, Skins(), s.Arg(0));
}

GAME_SCRIPT_ASSET(scr_get_next_skin, GAME_FUNCTION(scr_get_next_skin));

}  // namespace
