// The selected skin's walk_hit sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_walk_hit(const Script& s) { return SelectedSkinField<"walk_hit">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_walk_hit, GAME_FUNCTION(scr_get_skin_sprite_walk_hit));

}  // namespace
