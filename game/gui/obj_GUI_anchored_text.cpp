// A menu label: one string anchored on its parent element in one of nine alignments, in its own
// font and colour, with an optional drop shadow one pixel below. Owners rewrite its variables at
// any time; each drawing reads them anew.
#include "gui/GuiTree.h"

#include <iterator>

namespace {

using namespace game;
using namespace game::gui;

// The creation arguments after the name, in order, each with its value when the call leaves it out
// (none: required).
struct Argument {
    const VariableName* variable;
    bool optional;
    double absent;
};
const Argument kArguments[] = {
    {&Var<"offset_x">, false, 0},  {&Var<"offset_y">, false, 0}, {&Var<"text">, false, 0},
    {&Var<"_alignment">, true, 4}, {&Var<"color">, true, 16777215}, {&Var<"font">, true, 3},
    {&Var<"shadow_color">, true, -1},
};

void AnchoredTextCreate(const Code& code) {
    code.EventInherited();
    const double count = code.Get(Global<"_argument_count">).Real();
    for (int k = 1; k <= int(std::size(kArguments)); ++k) {
        const Argument& argument = kArguments[k - 1];
        const bool given = !argument.optional || Greater(count, k);
        code.Set(*argument.variable, given ? CreationArgument(code, k) : Value(argument.absent));
    }
}

// The text's children lie above it, drawn inside the same pushed state.
void AnchoredTextDraw(const Code& code) {
    code.Call<"gpu_push_state">();
    code.Call<"draw_set_font">(code.Get(Var<"font">));
    const Value shadow = code.Get(Var<"shadow_color">);
    if (!Equal(shadow, Value(-1))) code.CallScript<"scr_draw_GUI_text">(shadow, 0, 1);
    code.CallScript<"scr_draw_GUI_text">(code.Get(Var<"color">), 0, 0);
    DrawChildren(code);
    code.Call<"gpu_pop_state">();
}

// The parent's drawing runs this right after the label's own drawing, which has drawn the children
// already: drawing them again would lay every translucent child over itself.
void ChildrenDrawnWithTheText(const Code&) {}

GAME_OBJECT(obj_GUI_anchored_text, GAME_HANDLER(Create_0, AnchoredTextCreate), GAME_HANDLER(Other_15, AnchoredTextDraw),
            GAME_HANDLER(Other_16, ChildrenDrawnWithTheText));

}  // namespace
