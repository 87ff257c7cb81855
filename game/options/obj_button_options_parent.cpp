// The base of the options screen's tab buttons: they never take the focus, and a left press on
// one switches the screen to its tab whether or not it has the focus.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kLeftButton = 1;

void TabButtonPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"activate_on_mouse_hover">, false}}); }

void TabButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_speed">, 0);
    code.Set(Var<"color_text">, code.Call<"make_colour_rgb">(19, 19, 19));
    code.Set(Var<"tab_number">, 0);
}

// The screen's tab is written before the switch, which reads it as well as its arguments.
void TabButtonPress(const Code& code) {
    code.EventInherited();
    const Value tab = code.Get(Var<"tab_number">);
    code.With(code.CallScript<"scr_GUI_get">(".."), [&](const Code& screen) {
        const Value previous = screen.Get(Var<"current_tab">);
        screen.Set(Var<"current_tab">, tab);
        screen.CallScript<"scr_change_tab">(previous, tab);
    });
}

void TabButtonPass13(const Code& code) {
    code.EventInherited();
    if (code.Call<"mouse_check_button_pressed">(kLeftButton).Truth() && PointerOnElement(code)) code.Call<"event_user">(kPressed);
}

GAME_OBJECT(obj_button_options_parent, GAME_HANDLER(PreCreate_0, TabButtonPreCreate), GAME_HANDLER(Create_0, TabButtonCreate),
            GAME_HANDLER(Other_12, TabButtonPress), GAME_HANDLER(Other_23, TabButtonPass13));

}  // namespace
