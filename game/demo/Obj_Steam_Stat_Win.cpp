// The statistics screen's "+1 Win" button: a game won.
#include "demo/StatButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Stat_Win, GAME_HANDLER(Create_0, (demo::StatButtonCreate<"+1 Win", "NumWins">)),
            GAME_HANDLER(Mouse_7, demo::CountGame));

}  // namespace
