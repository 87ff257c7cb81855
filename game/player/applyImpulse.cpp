// Adds an impulse to the caller's velocity as it is: an impulse takes no time step.
#include "common/GameCode.h"

namespace {

using namespace game;

Value applyImpulse(const Script& s) {
    s.Set(Var<"hsp">, s.Get(Var<"hsp">).Real() + s.Real(0));
    s.Set(Var<"vsp">, s.Get(Var<"vsp">).Real() + s.Real(1));
    return Value();
}

GAME_SCRIPT_ASSET(applyImpulse, GAME_FUNCTION(applyImpulse));

}  // namespace
