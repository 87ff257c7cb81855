// Turns back the caller's speed toward the walls it touches by a factor: -1 rebounds at full
// speed, 0 stops dead. On a floor it never rebounds sideways.
#include "common/GameCode.h"
#include "player/Bounceback.h"

namespace {

using namespace game;

Value scr_bounceback_dirt(const Script& s) {
    const Rebound rebound{s.Real(0), 0, 0};
    const WallContacts walls =
        ProbeWalls(s, [&s](double x, double y) { return s.CallScript<"scr_has_collision">(x, y).Truth(); });
    const double hsp = s.Get(Var<"hsp">).Real();
    if (((walls.left && LessEqual(hsp, 0)) || (walls.right && GreaterEqual(hsp, 0))) && !walls.below) {
        s.Set(Var<"hsp">, rebound.Apply(hsp));
    }
    const double vsp = s.Get(Var<"vsp">).Real();
    if (walls.below && GreaterEqual(vsp, 0)) {
        s.Set(Var<"vsp">, Equal(rebound.factor, 0) ? 0.0 : rebound.Reflect(vsp));
    } else if (walls.above && LessEqual(vsp, 0)) {
        s.Set(Var<"vsp">, rebound.Apply(vsp));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_bounceback_dirt, GAME_FUNCTION(scr_bounceback_dirt));

}  // namespace
