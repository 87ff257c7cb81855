// The selected skin's idle_hit sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_idle_hit(const Script& s) { return SelectedSkinField<"idle_hit">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_idle_hit, GAME_FUNCTION(scr_get_skin_sprite_idle_hit));

}  // namespace
