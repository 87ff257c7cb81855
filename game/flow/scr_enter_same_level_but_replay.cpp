// Enters the level just cleared again, replaying the run; the room stays until the level loop exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_enter_same_level_but_replay(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_enter_same_level_but_replay, GAME_FUNCTION(scr_enter_same_level_but_replay));

}  // namespace
