// The demo screens' text panel: its sprite as a frame, and its text wrapped inside it, always from
// the top left whatever alignment it holds.
#include "common/GameCode.h"

namespace {

using namespace game;

// The space between the box's edges and its text.
constexpr int kMargin = 10;

void TextboxDraw(const Code& code) {
    const Value font = code.Get(Var<"font">);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_set_halign">(0);
    code.Call<"draw_set_font">(font);
    code.Call<"draw_set_colour">(code.Get(Var<"color">));
    // A text box always has a sprite: the game data refuses one without.
    code.Call<"draw_self">();
    code.Call<"draw_text_ext">(code.Get(BuiltinVar<"bbox_left">).Real() + kMargin,
                               code.Get(BuiltinVar<"bbox_top">).Real() + kMargin, code.Get(Var<"text">),
                               code.Call<"font_get_size">(font),
                               code.Get(BuiltinVar<"sprite_width">).Real() - 2 * kMargin);
}

GAME_OBJECT(Obj_Tavi_textbox, GAME_HANDLER(Draw_0, TextboxDraw));

}  // namespace
