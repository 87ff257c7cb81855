// Draws the manager's backgrounds; the manager is self.
#include "effects/BackgroundLayers.h"

namespace {

using namespace game;

Value scr_draw_background_internal(const Script& s) {
    BackgroundLayers_Draw(s, Var<"backgrounds">);
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_background_internal, GAME_FUNCTION(scr_draw_background_internal));

}  // namespace
