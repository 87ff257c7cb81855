// Puts the calling options row's description text on its offset for a focused row at once, without a glide.
#include "gui/Glide.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_activate_moving_text_instant(const Script& s) {
    GlideDescription(s, Var<"target_x_active">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_activate_moving_text_instant, GAME_FUNCTION(scr_activate_moving_text_instant));

}  // namespace
