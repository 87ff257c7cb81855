// Enters a hub; the room stays until the level loop exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_enter_hub(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_enter_hub, GAME_FUNCTION(scr_enter_hub));

}  // namespace
