// The file menu that holds an empty slot's one action: a new game. It
// starts hidden and goes back to the slot list on "menu_back".
#include "gui/SaveFilePanels.h"

namespace {

using namespace game;
using namespace game::gui;

GAME_OBJECT(obj_scrollcontainer_savefileselect_newgame, GAME_HANDLER(PreCreate_0, SaveFilePanelPreCreate),
            GAME_HANDLER(Create_0, SaveFilePanelCreate), GAME_HANDLER(Other_22, FileMenuActiveStep));

}  // namespace
