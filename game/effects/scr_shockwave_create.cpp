// Starts a shockwave; none shows until the shockwave controller exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_shockwave_create(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_shockwave_create, GAME_FUNCTION(scr_shockwave_create));

}  // namespace
