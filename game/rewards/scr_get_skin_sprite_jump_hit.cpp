// The selected skin's jump_hit sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_jump_hit(const Script& s) { return SelectedSkinField<"jump_hit">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_jump_hit, GAME_FUNCTION(scr_get_skin_sprite_jump_hit));

}  // namespace
