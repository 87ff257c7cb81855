// The selected skin's fall_hit sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_fall_hit(const Script& s) { return SelectedSkinField<"fall_hit">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_fall_hit, GAME_FUNCTION(scr_get_skin_sprite_fall_hit));

}  // namespace
