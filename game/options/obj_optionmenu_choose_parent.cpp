// The base of every line of the options screen. It is a GUI button, so that the pointer over a
// row gives it the focus and a confirm or click reaches it (User Event 2, which only the script
// row uses). Taking the focus sends the page's highlight box to the row and slides its description
// in; losing it slides the description back. A locked row greys its description and leaves its
// value alone.
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

void RowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"options_index">, 0);
    code.Set(Var<"options_max">, 1);
    code.Set(Var<"text_description">, -4);
    code.Set(Var<"enabled">, true);
}

// The box is the row's sibling, so the row's offset is the box's target in the same frame.
void RowActivated(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_movable_sprite_set_target">("../highlight_box", code.Get(BuiltinVar<"x">),
                                                          code.Get(BuiltinVar<"y">));
    code.CallScript<"scr_activate_moving_text">();
}

void RowDeactivated(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_deactivate_moving_text">();
}

template <bool Enabled>
void RowEnable(const Code& code) {
    code.EventInherited();
    code.Set(Var<"enabled">, Enabled);
    code.SetOn(code.Get(Var<"text_description">), Var<"color">, Enabled ? kWhite : kGrey);
}

GAME_OBJECT(obj_optionmenu_choose_parent, GAME_HANDLER(Create_0, RowCreate), GAME_HANDLER(Other_10, RowActivated),
            GAME_HANDLER(Other_11, RowDeactivated), GAME_HANDLER(Other_19, RowEnable<false>),
            GAME_HANDLER(Other_20, RowEnable<true>));

}  // namespace
