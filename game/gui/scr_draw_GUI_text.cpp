// Draws the calling label's text at its anchor on its parent, moved by (dx, dy), in the given
// colour and the current font, at the label's alpha. The alignment code picks a row (top, middle,
// bottom) and a column (left, centre, right) of the parent's sprite box, or only the alignments
// when the parent has no sprite; top-aligned texts are raised by the language's font correction.
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kCodes = 9;

// The point at `part` halves (0, 1 or 2) along an edge of the length: halves to the even pixel.
double AlongEdge(const Code& code, double length, int part) {
    if (part == 0) return 0;
    if (part == 2) return length;
    return code.Call<"round">(length / 2).Real();
}

Value scr_draw_GUI_text(const Script& s) {
    const Value alignment = s.Get(Var<"_alignment">);
    int row = -1, column = -1;
    for (int code = 0; code < kCodes; ++code) {
        if (Equal(alignment, Value(code))) row = code / 3, column = code % 3;
    }
    // An unknown code draws nothing and leaves the alignment as it was.
    if (row < 0) return Value();
    s.Call<"draw_set_halign">(column);
    s.Call<"draw_set_valign">(row);

    const Value parent = s.Get(Var<"parent">);
    double x = s.GetOn(parent, BuiltinVar<"x">).Real(), y = s.GetOn(parent, BuiltinVar<"y">).Real();
    if (!Equal(s.GetOn(parent, BuiltinVar<"sprite_index">), Value(-1))) {
        x += s.GetOn(parent, BuiltinVar<"sprite_xoffset">).Real() +
             AlongEdge(s, s.GetOn(parent, BuiltinVar<"sprite_width">).Real(), column);
        y += s.GetOn(parent, BuiltinVar<"sprite_yoffset">).Real() +
             AlongEdge(s, s.GetOn(parent, BuiltinVar<"sprite_height">).Real(), row);
    }
    x += s.Get(Var<"offset_x">).Real() + s.Real(1);
    y += s.Get(Var<"offset_y">).Real() + s.Real(2);
    if (row == 0) y -= s.CallScript<"scr_get_font_y_offset">().Real();
    const Value colour = s.Arg(0);
    s.Call<"draw_text_color">(x, y, s.Get(Var<"text">), colour, colour, colour, colour, s.Get(BuiltinVar<"image_alpha">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_GUI_text, GAME_FUNCTION(scr_draw_GUI_text));

}  // namespace
