// Leads on to the next level; the room stays until the level loop exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_advance_level(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_advance_level, GAME_FUNCTION(scr_advance_level));

}  // namespace
