// The level select's LEADERBOARDS button.
#include "screens/LevelSelectButton.h"

namespace {

using namespace game;

// Only the text "LEADERBOARDS" is set here; the press runs the same shared handler as the ENTER
// button, as do both focus changes.
void LeaderboardsCreate(const Code& code) { LevelSelectButton_Create(code, "LEADERBOARDS"); }

GAME_OBJECT(obj_button_levelselect_leaderboards, GAME_HANDLER(Create_0, LeaderboardsCreate),
            GAME_HANDLER(Other_10, LevelSelectButton_Focused), GAME_HANDLER(Other_11, LevelSelectButton_Unfocused),
            GAME_HANDLER(Other_12, LevelSelectButton_Pressed));

}  // namespace
