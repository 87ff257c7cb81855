// A screen's line of input hints: its content is drawn once plainly and once more through the
// outline shader on top, so the hints stay readable over any background.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kOutlineShader = 12;

void TextsDrawChildren(const Code& code) {
    code.EventInherited();
    code.Call<"shader_set">(kOutlineShader);
    code.Call<"shader_set_uniform_f">(code.Get(Global<"u_outline_w">), 1 / code.Get(Global<"draw_width">).Real());
    code.Call<"shader_set_uniform_f">(code.Get(Global<"u_outline_h">), 1 / code.Get(Global<"draw_height">).Real());
    code.Call<"draw_surface">(code.Get(Var<"surf">), code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
    code.Call<"shader_reset">();
}

GAME_OBJECT(obj_scrollcontainer_texts, GAME_HANDLER(Other_16, TextsDrawChildren));

}  // namespace
