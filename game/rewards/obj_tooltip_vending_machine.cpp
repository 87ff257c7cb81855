// A prompt that also prints what the vending machine's next colour costs: the sale price while the
// slot's first colour sells cheap, the full price after.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayfieldView = 3, kWhite = 16777215;
constexpr int kCentre = 1, kPriceFont = 13;

void PriceTooltipDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    code.EventInherited();
    const Value alpha = code.Get(Var<"tooltip_alpha">);
    if (!Greater(alpha.Real(), 0)) return;
    const Value price = code.CallScript<"scr_sale">().Truth() ? code.Get(Global<"cost_potion_color_sale">)
                                                              : code.Get(Global<"cost_potion_color">);
    code.Call<"draw_set_halign">(kCentre);
    code.Call<"draw_set_font">(kPriceFont);
    code.Call<"draw_text_color">(code.Get(BuiltinVar<"x">),
                                 code.Get(BuiltinVar<"y">).Real() - code.Get(Var<"tooltip_y">).Real(),
                                 code.Call<"string">(price).Text() + " GOLD", kWhite, kWhite, kWhite, kWhite, alpha);
}

GAME_OBJECT(obj_tooltip_vending_machine, GAME_HANDLER(Draw_0, PriceTooltipDraw));

}  // namespace
