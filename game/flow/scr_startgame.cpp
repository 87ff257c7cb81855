// Starts play from the loaded slot in the super hub, first unlocking the achievements the slot
// already earns.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSuperHubWorld = 99;

Value scr_startgame(const Script& s) {
    s.CallScript<"scr_check_achievements">();
    s.CallScript<"scr_enter_hub">(kSuperHubWorld);
    return Value();
}

GAME_SCRIPT_ASSET(scr_startgame, GAME_FUNCTION(scr_startgame));

}  // namespace
