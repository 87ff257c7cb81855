// The whole-number window scale, 1 to 6, at which the 360-pixel-high picture best fills the
// display's height.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_fullscreen_scale(const Script& s) {
    const Value scale = s.Call<"round">(s.Call<"display_get_height">().Real() / 360);
    return s.Call<"clamp">(scale, 1, 6);
}

GAME_SCRIPT_ASSET(scr_get_fullscreen_scale, GAME_FUNCTION(scr_get_fullscreen_scale));

}  // namespace
