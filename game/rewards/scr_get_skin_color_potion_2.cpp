// The potion_2 colour of the selected potion colour, or of the one at a given position.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_potion_2(const Script& s) { return SelectedColorField<"potion_2">(s); }

Value scr_get_skin_color_potion_2_specific(const Script& s) { return ColorField<"potion_2">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_potion_2, GAME_FUNCTION(scr_get_skin_color_potion_2), GAME_FUNCTION(scr_get_skin_color_potion_2_specific));

}  // namespace
