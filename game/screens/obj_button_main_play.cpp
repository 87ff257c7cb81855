// The old main menu's Start: the same way on as the main menu's, which this menu's screen, having no
// save-file list, answers with the click alone.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void PlayCreate(const Code& code) { OldMenuButtonCreate(code, "ui.menu.start"); }

GAME_OBJECT(obj_button_main_play, GAME_HANDLER(Create_0, PlayCreate), GAME_HANDLER(Other_12, StartPress));

}  // namespace
