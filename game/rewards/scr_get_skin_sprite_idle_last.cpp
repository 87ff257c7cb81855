// The idle sprite of the last skin unlocked in the slot save, for the cut-in after a purchase.
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_idle_last(const Script& s) {
    return s.GetOn(LastUnlockedCosmetic(s, Skins()), Var<"idle">);
}

GAME_SCRIPT_ASSET(scr_get_skin_sprite_idle_last, GAME_FUNCTION(scr_get_skin_sprite_idle_last));

}  // namespace
