// Throws droplets from a point; nothing splashes until the droplets exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_splatter(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_splatter, GAME_FUNCTION(scr_splatter));

}  // namespace
