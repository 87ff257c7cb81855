// The achievements screen's "Reset All" button: the service's stats and achievements reset.
#include "demo/DemoButton.h"

namespace {

using namespace game;

void ResetAllReleased(const Code& code) { code.Call<"steam_reset_all_stats_achievements">(); }

GAME_OBJECT(Obj_Steam_Achievement_ResetAll, GAME_HANDLER(Create_0, demo::ActionButtonCreate<"Reset All">),
            GAME_HANDLER(Mouse_7, ResetAllReleased));

}  // namespace
