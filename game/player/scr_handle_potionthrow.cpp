// Throws a potion from the player and answers it; nothing is thrown until potions exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_potionthrow(const Script&) { return Value(-4); }

GAME_SCRIPT_ASSET(scr_handle_potionthrow, GAME_FUNCTION(scr_handle_potionthrow));

}  // namespace
