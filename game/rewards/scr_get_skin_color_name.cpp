// The selected potion colour's key (not its display name).
#include "rewards/CatalogueEntry.h"

namespace {

using namespace game;

Value scr_get_skin_color_name(const Script& s) { return SelectedColorField<"key_name">(s); }

GAME_SCRIPT_ASSET(scr_get_skin_color_name, GAME_FUNCTION(scr_get_skin_color_name));

}  // namespace
