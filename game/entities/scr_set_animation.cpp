// Plays a sprite once over the calling entity's own, from its first frame.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_set_animation(const Script& s) {
    s.Set(Var<"sprite_overwrite">, s.Arg(0));
    s.Set(Var<"_image_index">, 0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_animation, GAME_FUNCTION(scr_set_animation));

}  // namespace
