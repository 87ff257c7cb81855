// The alpha of the darkening that the post-draw chain lays over the whole frame; 0 for none.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_screen_darken(const Script& s) {
    s.SetOn(s.Get(Global<"manager">), Var<"darken_alpha">, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_screen_darken, GAME_FUNCTION(scr_screen_darken));

}  // namespace
