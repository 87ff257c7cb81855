// A wooden sign that shows a price icon above itself, in the playfield view only: not even a light
// of its own reaches the light view. A sign that was given no price shows its board alone.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kNoSprite = -4;
constexpr int kPlayfieldView = 3;
constexpr int kPriceLeft = 12, kPriceAbove = 30;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"sprite_price">, kNoSprite);
}

void Draw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    code.EventInherited();
    const Value price = code.Get(Var<"sprite_price">);
    if (!code.Call<"sprite_exists">(price).Truth()) return;
    code.Call<"draw_sprite">(price, 0, code.Get(BuiltinVar<"x">).Real() - kPriceLeft,
                             code.Get(BuiltinVar<"y">).Real() - kPriceAbove);
}

}  // namespace

GAME_OBJECT(obj_sign, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Draw_0, Draw));
