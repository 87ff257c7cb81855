// Options: the options screen, built afresh, becomes the current screen.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

// A press creates the options screen, gives it the focus and clicks at the volume read before the
// inherited handler ran.
void OptionsPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.options"); }

void OptionsPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    // The screen has to be created before the next call can find it by its path.
    code.CallScript<"scr_create_options_screen">();
    code.CallScript<"scr_GUI_schedule">("|/Screen_Options");
    gui::PlayMenuClick(code, gain);
}

GAME_OBJECT(obj_button_main_options_new, GAME_HANDLER(PreCreate_0, OptionsPreCreate), GAME_HANDLER(Other_12, OptionsPress));

}  // namespace
