// How strongly the post-draw chain blurs the whole frame: its step count (0 for none) and spread.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_screen_blur(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    s.SetOn(manager, Var<"blur_steps">, s.Arg(0));
    s.SetOn(manager, Var<"blur_sigma">, s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_screen_blur, GAME_FUNCTION(scr_screen_blur));

}  // namespace
