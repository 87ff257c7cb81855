// The selected skin's jump sprite.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_sprite_jump(const Script& s) { return SelectedSkinField<"jump">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_sprite_jump, GAME_FUNCTION(scr_get_skin_sprite_jump));

}  // namespace
