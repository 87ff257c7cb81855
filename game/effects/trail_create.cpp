// Makes a trail of points behind a moving thing; none is made (-1) until trails exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_create(const Script&) { return Value(-1); }

GAME_SCRIPT_ASSET(trail_create, GAME_FUNCTION(trail_create));

}  // namespace
