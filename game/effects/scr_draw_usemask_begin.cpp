// Switches from writing the mask to drawing through it, for any masked drawing.
#include "effects/MaskedDrawing.h"

namespace {

using namespace game;

Value scr_draw_usemask_begin(const Script& s) {
    MaskedDrawing_BeginFill(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_usemask_begin, GAME_FUNCTION(scr_draw_usemask_begin));

}  // namespace
