// Slides the calling options row's description text back to its offset for a row without the focus.
#include "gui/Glide.h"

namespace {

using namespace game;
using namespace game::gui;

Value scr_deactivate_moving_text(const Script& s) {
    GlideDescription(s, Var<"target_x_inactive">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_deactivate_moving_text, GAME_FUNCTION(scr_deactivate_moving_text));

}  // namespace
