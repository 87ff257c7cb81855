// Copy: the slot list takes the focus again, and the next slot pressed there receives the copy.
#include "screens/MainMenuButtons.h"

namespace {

using namespace game;
using namespace game::screens;

constexpr int kCopying = 1;

void CopyPreCreate(const Code& code) { gui::NameLabel(code, "ui.menu.copy"); }

void CopyPress(const Code& code) {
    code.EventInherited();
    code.SetOn(Panel(code, "|/Savefiles"), Var<"mode">, kCopying);
    code.CallScript<"scr_GUI_schedule">("|/Savefiles");
}

GAME_OBJECT(obj_button_file_copy, GAME_HANDLER(PreCreate_0, CopyPreCreate), GAME_HANDLER(Other_10, ShowSprite<kSmallButtonHighlight>),
            GAME_HANDLER(Other_11, ShowSprite<kSmallButtonIdle>), GAME_HANDLER(Other_12, CopyPress));

}  // namespace
