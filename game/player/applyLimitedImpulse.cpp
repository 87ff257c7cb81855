// Adds an impulse (ix, iy) held back so that it does not raise the speed past a limit: the whole
// speed in mode "all", else the speed along the impulse.
#include "player/Forces.h"

namespace {

using namespace game;

Value applyLimitedImpulse(const Script& s) {
    LimitedPush(s, Global<"applyImpulse">, 1);
    return Value();
}

GAME_SCRIPT_ASSET(applyLimitedImpulse, GAME_FUNCTION(applyLimitedImpulse));

}  // namespace
