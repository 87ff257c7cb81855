// Enters a hub; until the level loop exists the level starts again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_enter_hub(const Script& s) {
    s.Call<"room_restart">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_enter_hub, GAME_FUNCTION(scr_enter_hub));

}  // namespace
