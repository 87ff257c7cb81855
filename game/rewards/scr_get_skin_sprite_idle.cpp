// The selected skin's idle sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_idle(const Script& s) { return SelectedSkinField<"idle">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_idle, GAME_FUNCTION(scr_get_skin_sprite_idle));

}  // namespace
