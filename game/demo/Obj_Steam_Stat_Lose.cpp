// The statistics screen's "+1 Lose" button: a game lost.
#include "demo/StatButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Stat_Lose, GAME_HANDLER(Create_0, (demo::StatButtonCreate<"+1 Lose", "NumLosses">)),
            GAME_HANDLER(Mouse_7, demo::CountGame));

}  // namespace
