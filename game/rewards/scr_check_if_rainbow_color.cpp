// Whether the chosen potion colour is the rainbow.
#include "rewards/CatalogueEntry.h"
#include "rewards/Cosmetics.h"

namespace {

using namespace game;

Value scr_check_if_rainbow_color(const Script& s) {
    return Equal(SelectedColorField<"key_name">(s), Value("rainbow"));
}

GAME_SCRIPT_ASSET(scr_check_if_rainbow_color, GAME_FUNCTION(scr_check_if_rainbow_color));

}  // namespace
