// Starts writing a mask of the given size into the alpha channel of the current target, for
// the goal's frame.
#include "effects/MaskedDrawing.h"

namespace {

using namespace game;

Value scr_draw_hud_mask_begin(const Script& s) {
    MaskedDrawing_BeginMask(s, s.Arg(0), s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_hud_mask_begin, GAME_FUNCTION(scr_draw_hud_mask_begin));

}  // namespace
