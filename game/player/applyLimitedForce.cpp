// Adds a force (fx, fy) held back so that it does not raise the speed past a limit: the whole
// speed in mode "all", else the speed along the force.
#include "player/Forces.h"

namespace {

using namespace game;

Value applyLimitedForce(const Script& s) {
    LimitedPush(s, Global<"applyForce">, s.Get(Var<"dt">).Real());
    return Value();
}

GAME_SCRIPT_ASSET(applyLimitedForce, GAME_FUNCTION(applyLimitedForce));

}  // namespace
