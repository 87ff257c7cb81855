// The white arrowhead that shows where the next potion goes. The player moves its corners each
// tick; it is hidden while the level is won or lost.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayfieldView = 3;

const VariableName* const kCorners[] = {&Var<"p1x">, &Var<"p1y">, &Var<"p2x">, &Var<"p2y">, &Var<"p3x">, &Var<"p3y">};

void IndicatorCreate(const Code& code) {
    code.EventInherited();
    for (const VariableName* corner : kCorners) code.Set(*corner, 0);
}

void IndicatorDraw(const Code& code) {
    const bool over = code.Get(Global<"goal">).Truth() || code.Get(Global<"death">).Truth();
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    code.EventInherited();
    if (over) return;
    const Value white = code.Call<"make_colour_rgb">(255, 255, 255);
    code.Call<"draw_triangle_color">(code.Get(*kCorners[0]), code.Get(*kCorners[1]), code.Get(*kCorners[2]), code.Get(*kCorners[3]),
                                     code.Get(*kCorners[4]), code.Get(*kCorners[5]), white, white, white, false);
}

GAME_OBJECT(obj_player_indicator, GAME_HANDLER(Create_0, IndicatorCreate), GAME_HANDLER(Draw_0, IndicatorDraw));

}  // namespace
