// The potion_1 colour of the selected potion colour, or of the one at a given position.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_potion_1(const Script& s) { return SelectedColorField<"potion_1">(s); }

Value scr_get_skin_color_potion_1_specific(const Script& s) { return ColorField<"potion_1">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_potion_1, GAME_FUNCTION(scr_get_skin_color_potion_1), GAME_FUNCTION(scr_get_skin_color_potion_1_specific));

}  // namespace
