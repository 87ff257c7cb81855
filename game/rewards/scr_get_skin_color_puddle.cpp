// The puddle colour of the selected potion colour, or of the one at a given position.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_puddle(const Script& s) { return SelectedColorField<"puddle">(s); }

Value scr_get_skin_color_puddle_specific(const Script& s) { return ColorField<"puddle">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_puddle, GAME_FUNCTION(scr_get_skin_color_puddle), GAME_FUNCTION(scr_get_skin_color_puddle_specific));

}  // namespace
