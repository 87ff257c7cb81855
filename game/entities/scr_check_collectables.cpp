// Marks the room's collectables already found; every collectable shows as new until the level statistics reach it.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_collectables(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_check_collectables, GAME_FUNCTION(scr_check_collectables));

}  // namespace
