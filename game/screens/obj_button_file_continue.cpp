// Continue: the current slot is loaded and the game starts from it.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

// A press loads the slot named by savefile_current and then starts the game, while gaining or
// losing the focus only swaps the sprite.
void ContinuePreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.continue"); }

void ContinuePress(const Code& code) {
    code.EventInherited();
    // The load comes first because the start is given no slot, and savefile_current must already
    // be set by a slot press.
    code.CallScript<"scr_load_savefile">(code.Get(Global<"savefile_current">));
    code.CallScript<"scr_startgame">();
}

GAME_OBJECT(obj_button_file_continue, GAME_HANDLER(PreCreate_0, ContinuePreCreate),
            GAME_HANDLER(Other_10, ShowSprite<gui::kMenuButtonHighlight>), GAME_HANDLER(Other_11, ShowSprite<gui::kMenuButtonIdle>),
            GAME_HANDLER(Other_12, ContinuePress));

}  // namespace
