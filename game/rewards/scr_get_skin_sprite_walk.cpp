// The selected skin's walk sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_walk(const Script& s) { return SelectedSkinField<"walk">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_walk, GAME_FUNCTION(scr_get_skin_sprite_walk));

}  // namespace
