// A splash of liquid on a wall. It grows from a fifth of its size and is drawn only by the wall
// splash controls, clipped to their walls; the ordinary drawing shows just its glow.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSplashControl = 194, kLightSprite = 177, kLightView = 1;

void SplashCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"color_light">, -1);
    code.CallScript<"light_create">(kLightSprite, code.Get(Var<"color_light">), 0.2, 0.2);
    code.Set(BuiltinVar<"image_index">, code.Call<"irandom">(code.Get(BuiltinVar<"image_number">)));
    code.Set(BuiltinVar<"image_angle">, code.Call<"choose">(0, 90, 180, 270));
    code.Set(BuiltinVar<"image_speed">, 0);
    code.Set(BuiltinVar<"image_alpha">, 1);
    code.Set(Var<"scale">, 0.2);
    code.Set(Var<"lerpspeed">, 0.2);
    const Value self = code.Get(BuiltinVar<"id">);
    code.With(Value(kSplashControl), [&](const Code& control) { control.Call<"ds_list_add">(control.Get(Var<"list_splashes">), self); });
}

void SplashStep(const Code& code) {
    code.EventInherited();
    code.Set(Var<"scale">, code.Call<"lerp">(code.Get(Var<"scale">), 1, code.Get(Var<"lerpspeed">)));
}

// Painted in window pixels into the control's splash surface; the splash's own growth sits on top
// of the window scale.
void SplashPaint(const Code& code) {
    const double scale = code.Get(Global<"scale">).Real(), growth = code.Get(Var<"scale">).Real();
    code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), code.Get(BuiltinVar<"image_index">),
                                 (code.Get(BuiltinVar<"x">).Real() - code.Get(Global<"cam_x_corner">).Real()) * scale,
                                 (code.Get(BuiltinVar<"y">).Real() - code.Get(Global<"cam_y_corner">).Real()) * scale,
                                 code.Get(BuiltinVar<"image_xscale">).Real() * scale * growth,
                                 code.Get(BuiltinVar<"image_yscale">).Real() * scale * growth, code.Get(BuiltinVar<"image_angle">),
                                 code.Get(BuiltinVar<"image_blend">), code.Get(BuiltinVar<"image_alpha">));
}

void SplashDraw(const Code& code) {
    if (Equal(code.Get(BuiltinVar<"view_current">), Value(kLightView))) code.EventInherited();
}

void SplashNothing(const Code&) {}

GAME_OBJECT(obj_splash, GAME_HANDLER(Create_0, SplashCreate), GAME_HANDLER(Other_11, SplashNothing),
            GAME_HANDLER(Other_12, SplashStep), GAME_HANDLER(Other_18, SplashPaint), GAME_HANDLER(Draw_0, SplashDraw));

}  // namespace
