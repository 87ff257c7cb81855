// Draws the manager's foregrounds; the manager is self.
#include "effects/BackgroundLayers.h"

namespace {

using namespace game;

Value scr_draw_foreground_internal(const Script& s) {
    BackgroundLayers_Draw(s, Var<"foregrounds">);
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_foreground_internal, GAME_FUNCTION(scr_draw_foreground_internal));

}  // namespace
