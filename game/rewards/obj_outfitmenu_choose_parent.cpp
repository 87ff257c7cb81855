// The base of the outfit page's choosers: no choice yet, and the page's highlight box glides to a
// chooser as it takes the focus.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

void ChooseParentCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"options_index">, 0);
    code.Set(Var<"options_max">, 1);
    code.Set(Var<"text_description">, kNoone);
}

// The box is the chooser's sibling, so the chooser's offset is the box's target.
void ChooseParentFocus(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_movable_sprite_set_target">("../highlight_box", code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

GAME_OBJECT(obj_outfitmenu_choose_parent, GAME_HANDLER(Create_0, ChooseParentCreate), GAME_HANDLER(Other_10, ChooseParentFocus));

}  // namespace
