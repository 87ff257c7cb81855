// Adds a force to the caller's velocity, scaled by the caller's time step `dt`.
#include "common/GameCode.h"

namespace {

using namespace game;

Value applyForce(const Script& s) {
    const double dt = s.Get(Var<"dt">).Real();
    s.Set(Var<"hsp">, s.Get(Var<"hsp">).Real() + s.Real(0) * dt);
    s.Set(Var<"vsp">, s.Get(Var<"vsp">).Real() + s.Real(1) * dt);
    return Value();
}

GAME_SCRIPT_ASSET(applyForce, GAME_FUNCTION(applyForce));

}  // namespace
