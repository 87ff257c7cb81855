// The level select's ENTER button.
#include "screens/LevelSelectButton.h"

namespace {

using namespace game;

// Only the text "ENTER" is this button's own; creation, both focus changes and the press run the
// shared LevelSelectButton functions.
void EnterCreate(const Code& code) { LevelSelectButton_Create(code, "ENTER"); }

GAME_OBJECT(obj_button_levelselect_enter, GAME_HANDLER(Create_0, EnterCreate),
            GAME_HANDLER(Other_10, LevelSelectButton_Focused), GAME_HANDLER(Other_11, LevelSelectButton_Unfocused),
            GAME_HANDLER(Other_12, LevelSelectButton_Pressed));

}  // namespace
