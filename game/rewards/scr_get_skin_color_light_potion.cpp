// The light_potion colour of the selected potion colour, or of the one at a given position.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_light_potion(const Script& s) { return SelectedColorField<"light_potion">(s); }

Value scr_get_skin_color_light_potion_specific(const Script& s) { return ColorField<"light_potion">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_light_potion, GAME_FUNCTION(scr_get_skin_color_light_potion), GAME_FUNCTION(scr_get_skin_color_light_potion_specific));

}  // namespace
