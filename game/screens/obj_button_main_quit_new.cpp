// Quit: the end of the program.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void QuitPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.quit"); }

GAME_OBJECT(obj_button_main_quit_new, GAME_HANDLER(PreCreate_0, QuitPreCreate), GAME_HANDLER(Other_12, QuitPress));

}  // namespace
