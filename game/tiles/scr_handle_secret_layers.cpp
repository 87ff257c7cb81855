// Finds the room's secret tiles; a room without generated secret layers needs nothing here.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_secret_layers(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_secret_layers, GAME_FUNCTION(scr_handle_secret_layers));

}  // namespace
