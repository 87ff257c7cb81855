// The old main menu's Options: the options screen that the menu root holds beside this screen.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void OptionsCreate(const Code& code) { OldMenuButtonCreate(code, "ui.menu.options"); }

void OptionsPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    code.CallScript<"scr_GUI_schedule">("|/Screen_Options");
    gui::PlayMenuClick(code, gain);
}

GAME_OBJECT(obj_button_main_options, GAME_HANDLER(Create_0, OptionsCreate), GAME_HANDLER(Other_12, OptionsPress));

}  // namespace
