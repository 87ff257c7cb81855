// The prompt above a hub object: its owner names the sprite and says whether the player stands at
// it; the prompt then fades in while rising on an overshooting curve, or fades out while sinking,
// by itself in each game tick. It draws in the playfield view only.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kPlayfieldView = 3, kWhite = 16777215;
constexpr double kOvershoot = 6, kRiseTicks = 10;

void TooltipCreate(const Code& code) {
    code.EventInherited();
    for (const auto& [name, value] : {std::pair{&Var<"touching">, Value(false)}, {&Var<"tooltip_image">, Value(-1)},
                                      {&Var<"tooltip_alpha">, Value(0)}, {&Var<"tooltip_alpha_inc">, Value(0.1)},
                                      {&Var<"tooltip_y">, Value(0)}, {&Var<"tooltip_y_speed">, Value(0.5)}}) {
        code.Set(*name, value);
    }
}

// The opacity is also the progress of the rise.
void TooltipTick(const Code& code) {
    code.EventInherited();
    const double target = code.Get(Var<"touching">).Truth() ? 1 : 0;
    const Value alpha =
        code.CallScript<"Approach">(code.Get(Var<"tooltip_alpha">), target, code.Get(Var<"tooltip_alpha_inc">));
    code.Set(Var<"tooltip_alpha">, alpha);
    const double settled = code.Get(Var<"tooltip_y_speed">).Real() * kRiseTicks;
    const Value height = code.CallScript<"ease_out_back">(alpha.Real() * kRiseTicks, 0, settled, kRiseTicks, kOvershoot);
    code.Set(Var<"tooltip_y">, code.Call<"round">(height));
}

// Half the sprite's width left of x: a sprite whose origin is its top-left corner stands centred on x.
void TooltipDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value alpha = code.Get(Var<"tooltip_alpha">);
    if (!Greater(alpha.Real(), 0)) return;
    const Value image = code.Get(Var<"tooltip_image">);
    const double left = code.Get(BuiltinVar<"x">).Real() - code.Call<"sprite_get_width">(image).Real() / 2;
    const double top = code.Get(BuiltinVar<"y">).Real() - code.Get(Var<"tooltip_y">).Real();
    code.Call<"draw_sprite_ext">(image, 0, left, top, 1, 1, 0, kWhite, alpha);
}

GAME_OBJECT(obj_tooltip, GAME_HANDLER(Create_0, TooltipCreate), GAME_HANDLER(Other_12, TooltipTick),
            GAME_HANDLER(Draw_0, TooltipDraw));

}  // namespace
