// The light_puddle colour of the selected potion colour, or of the one at a given position.
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_light_puddle(const Script& s) { return SelectedColorField<"light_puddle">(s); }

Value scr_get_skin_color_light_puddle_specific(const Script& s) { return ColorField<"light_puddle">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_light_puddle, GAME_FUNCTION(scr_get_skin_color_light_puddle), GAME_FUNCTION(scr_get_skin_color_light_puddle_specific));

}  // namespace
