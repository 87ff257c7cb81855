// Lets the player's keys follow it and reach their gates; nothing is carried until keys exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_keys(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_keys, GAME_FUNCTION(scr_handle_keys));

}  // namespace
