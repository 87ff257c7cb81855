// A pair of eyes in the dark that blink now and then: they rest on their open frame and play the
// blink once, some five to ten seconds after the previous one began.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kEyesSprite = 516;
constexpr int kWaitMin = 300, kWaitMax = 600;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, kEyesSprite);
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"duration_min">, kWaitMin);
    code.Set(Var<"duration_max">, kWaitMax);
    code.Set(Var<"duration">, code.Call<"irandom_range">(kWaitMin, kWaitMax));
    code.Set(Var<"timer">, kWaitMin - 1);
}

void Update(const Code& code) {
    code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (!Equal(code.Get(Var<"timer">), code.Get(Var<"duration">))) return;
    code.Set(Var<"_image_speed">, 1);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"duration">, code.Call<"irandom_range">(code.Get(Var<"duration_min">), code.Get(Var<"duration_max">)));
}

// The blink has played through: back to the open eyes, held.
void AnimationEnd(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"_image_index">, 0);
}

}  // namespace

GAME_OBJECT(obj_eyes, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Other_12, Update),
            GAME_HANDLER(Other_10, AnimationEnd));
