// Slides the calling options row's description text to its offset for a focused row.
#include "gui/Glide.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_activate_moving_text(const Script& s) {
    GlideDescription(s, Var<"target_x_active">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_activate_moving_text, GAME_FUNCTION(scr_activate_moving_text));

}  // namespace
