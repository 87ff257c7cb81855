// The options screen as far as the main menu needs it for now: a bare screen that goes back to the
// main menu, with Options focused, on the back action.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kMenuBack = 8;

void OptionsActiveStep(const Code& code) {
    code.EventInherited();
    if (!code.CallScript<"scr_action_check_pressed">(kMenuBack).Truth()) return;
    code.SetOn(code.CallScript<"scr_GUI_get">("|/Screen_Main/Main_Menu"), Var<"start_state">, "Button_Options");
    code.CallScript<"scr_GUI_schedule">("|");
}

GAME_OBJECT(obj_screen_options, GAME_HANDLER(Other_22, OptionsActiveStep));

}  // namespace
