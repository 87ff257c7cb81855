// Start: the main menu gives way to the save-file list.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void PlayPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.start"); }

GAME_OBJECT(obj_button_main_play_new, GAME_HANDLER(PreCreate_0, PlayPreCreate), GAME_HANDLER(Other_12, StartPress));

}  // namespace
