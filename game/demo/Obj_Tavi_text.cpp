// The demo screens' label, and the base of their text boxes and buttons: its sprite, when it has
// one, and its text at its position, with the font, colour and alignment it holds.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kTextFont = 17;
constexpr int kWhite = 0xFFFFFF;

void TextCreate(const Code& code) {
    code.Set(Var<"text">, "");
    code.Set(Var<"font">, kTextFont);
    code.Set(Var<"color">, kWhite);
    code.Set(Var<"halign">, 0);
    code.Set(Var<"valign">, 0);
}

// The settings stay in force after the event: every demo text sets its own before drawing.
void TextDraw(const Code& code) {
    code.Call<"draw_set_font">(code.Get(Var<"font">));
    code.Call<"draw_set_colour">(code.Get(Var<"color">));
    code.Call<"draw_set_halign">(code.Get(Var<"halign">));
    code.Call<"draw_set_valign">(code.Get(Var<"valign">));
    if (code.Call<"sprite_exists">(code.Get(BuiltinVar<"sprite_index">)).Truth()) code.Call<"draw_self">();
    code.Call<"draw_text">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), code.Get(Var<"text">));
}

GAME_OBJECT(Obj_Tavi_text, GAME_HANDLER(Create_0, TextCreate), GAME_HANDLER(Draw_0, TextDraw));

}  // namespace
