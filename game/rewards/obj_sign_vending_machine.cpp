// The vending machine's sign, with its price; while the first colour of the slot sells cheap, a
// sale label lies over the price.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPrice = 314, kSaleLabel = 201;
constexpr int kPlayfieldView = 3;

void SignCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"sprite_price">, kPrice);
}

void SignDraw(const Code& code) {
    code.EventInherited();
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    if (!code.CallScript<"scr_sale">().Truth()) return;
    code.Call<"draw_sprite">(kSaleLabel, 0, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

GAME_OBJECT(obj_sign_vending_machine, GAME_HANDLER(Create_0, SignCreate), GAME_HANDLER(Draw_0, SignDraw));

}  // namespace
