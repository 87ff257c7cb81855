// The flash of a shattering potion: its burst ring in the potion's first colour with the overlay in
// its second, played once.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kOverlay = 148;
constexpr int kPlayfieldView = 3;

void PotionExplosionCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"image_speed_multiplier">, 0.65);
    code.Set(Var<"color1">, -1);
    code.Set(Var<"color2">, -1);
}

void PotionExplosionEnd(const Code& code) {
    code.EventInherited();
    code.Call<"instance_destroy">();
}

void PotionExplosionDraw(const Code& code) {
    code.EventInherited();
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value frame = code.Get(Var<"_image_index">), x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), frame, x, y, 1, 1, 0, code.Get(Var<"color1">), 1);
    code.Call<"draw_sprite_ext">(kOverlay, frame, x, y, 1, 1, 0, code.Get(Var<"color2">), 1);
}

GAME_OBJECT(obj_potion_explosion, GAME_HANDLER(Create_0, PotionExplosionCreate), GAME_HANDLER(Other_10, PotionExplosionEnd),
            GAME_HANDLER(Draw_0, PotionExplosionDraw));

}  // namespace
