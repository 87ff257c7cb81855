// Brakes the caller's horizontal speed toward the band from -threshold to +threshold with a force
// of half the amount, stopping at the band's edge on the side it came from (amount, limit,
// threshold). A speed inside the band is left alone.
#include "common/GameCode.h"

#include <cmath>
#include <initializer_list>

namespace {

using namespace game;

double Hsp(const Code& code) { return code.Get(Var<"hsp">).Real(); }

Value dampenSpeed(const Script& s) {
    const double amount = s.Real(0), edge = std::fabs(s.Real(2));
    const Value limit = s.Arg(1);
    for (const double side : {1.0, -1.0}) {
        if (!Greater(Hsp(s) * side, edge)) continue;
        s.CallScript<"applyLimitedForce">(-side * amount / 2, 0, limit, "axisonly");
        if (Less(Hsp(s) * side, edge)) s.Set(Var<"hsp">, side * edge);
    }
    return Value();
}

GAME_SCRIPT_ASSET(dampenSpeed, GAME_FUNCTION(dampenSpeed));

}  // namespace
