// The pressable element: while it has the focus, the confirm action or a left click on it presses
// it (User Event 2). The base press hands the focus to the button's click target, if it has one;
// the concrete buttons do the rest in their own press.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kMenuConfirm = 9;
constexpr int kLeftButton = 1;

void ButtonPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"activate_on_mouse_hover">, true}, {&Var<"prevent_menu_confirm_click">, false}});
}

void ButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"click_target">, kNoone);
}

bool ClickedOn(const Code& code) {
    return code.Call<"mouse_check_button_pressed">(kLeftButton).Truth() && PointerOnElement(code);
}

// Both tests run every step: a confirm and a click in one step press twice. A press may take the
// button away (a closing dialog), and then there is nothing left to click.
void ButtonActiveStep(const Code& code) {
    code.EventInherited();
    const Value self = code.Get(BuiltinVar<"id">);
    if (!code.Get(Var<"prevent_menu_confirm_click">).Truth() && code.CallScript<"nav_input_check">(kMenuConfirm).Truth()) {
        code.Call<"event_user">(kPressed);
        if (!code.Call<"instance_exists">(self).Truth()) return;
    }
    if (ClickedOn(code)) code.Call<"event_user">(kPressed);
}

void ButtonPress(const Code& code) {
    const Value target = code.Get(Var<"click_target">);
    if (!IsNoone(target)) code.CallScript<"scr_GUI_schedule">(target, code.Get(Var<"parent">));
}

GAME_OBJECT(obj_GUI_button, GAME_HANDLER(PreCreate_0, ButtonPreCreate), GAME_HANDLER(Create_0, ButtonCreate),
            GAME_HANDLER(Other_22, ButtonActiveStep), GAME_HANDLER(Other_12, ButtonPress));

}  // namespace
