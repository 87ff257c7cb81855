// The selected skin's key (not its display name).
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_name(const Script& s) { return SelectedSkinField<"key_name">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_name, GAME_FUNCTION(scr_get_skin_sprite_name));

}  // namespace
