// Advances the calling entity's own frame counter by one tick, first signalling the end of its
// animation (User 0) when this step reaches the sprite's last frame. The counter is never wrapped:
// the drawing takes the frame modulo the frame count.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kAnimationEnd = 0;

double Step(const Script& s) { return s.Get(Var<"_image_speed">).Real() * s.Get(Var<"image_speed_multiplier">).Real(); }

Value sprite_advance(const Script& s) {
    if (GreaterEqual(s.Get(Var<"_image_index">).Real() + Step(s), s.Get(BuiltinVar<"image_number">).Real())) {
        s.Call<"event_user">(kAnimationEnd);
    }
    // The end handler may have changed the speed, the frame or the sprite.
    const double frames = s.Get(BuiltinVar<"image_number">).Real();
    s.Set(Var<"_image_index">, s.Get(Var<"_image_index">).Real() + std::fmod(Step(s), frames));
    return Value();
}

GAME_SCRIPT_ASSET(sprite_advance, GAME_FUNCTION(sprite_advance));

}  // namespace
