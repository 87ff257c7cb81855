// The selected skin's fall sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_fall(const Script& s) { return SelectedSkinField<"fall">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_fall, GAME_FUNCTION(scr_get_skin_sprite_fall));

}  // namespace
