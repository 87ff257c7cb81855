// New game: the menu slides away and the chosen empty slot is written with fresh data before the
// game starts from it.
#include "gui/MenuButtons.h"
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

void NewgamePreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.start_new_game"); }

void NewgamePress(const Code& code) {
    code.EventInherited();
    const Value list = Panel(code, "|/Savefiles");
    code.SetOn(list, Var<"target_y">, 400);
    code.SetOn(list, Var<"activate_on_mouse_hover">, false);
    code.SetOn(Panel(code, "|/File_Select_Newgame"), Var<"target_y">, 360);
    code.CallScript<"scr_GUI_deactivate">("|/File_Select_Newgame");
    code.CallScript<"scr_new_savefile">();
    code.CallScript<"scr_save_savefile">();
    code.CallScript<"scr_startgame">();
}

GAME_OBJECT(obj_button_file_newgame, GAME_HANDLER(PreCreate_0, NewgamePreCreate),
            GAME_HANDLER(Other_10, ShowSprite<gui::kMenuButtonHighlight>), GAME_HANDLER(Other_11, ShowSprite<gui::kMenuButtonIdle>),
            GAME_HANDLER(Other_12, NewgamePress));

}  // namespace
