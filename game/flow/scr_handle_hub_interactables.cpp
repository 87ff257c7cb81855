// Lets the hub's objects react to the player standing in them; none reacts until the hub
// interaction exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_hub_interactables(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_hub_interactables, GAME_FUNCTION(scr_handle_hub_interactables));

}  // namespace
