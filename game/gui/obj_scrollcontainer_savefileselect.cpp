// The file menu that holds a saved slot's actions: continue, copy and delete. It
// starts hidden and goes back to the slot list on "menu_back".
#include "gui/SaveFilePanels.h"

namespace {

using namespace game;
using namespace game::gui;

GAME_OBJECT(obj_scrollcontainer_savefileselect, GAME_HANDLER(PreCreate_0, SaveFilePanelPreCreate),
            GAME_HANDLER(Create_0, SaveFilePanelCreate), GAME_HANDLER(Other_22, FileMenuActiveStep));

}  // namespace
