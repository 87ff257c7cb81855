// Turns back the caller's speed toward the metal walls it touches at half speed, and at least at 3
// pixels a tick. What counts as metal is the test the caller keeps in `scr_has_collision_metal`.
#include "common/GameCode.h"
#include "player/Bounceback.h"

#include <array>

namespace {

using namespace game;

constexpr Rebound kMetal{-0.5, 0, 3};

Value scr_bounceback_metal(const Script& s) {
    const Value test = s.Get(Var<"scr_has_collision_metal">);
    const WallContacts walls = ProbeWalls(s, [&s, &test](double x, double y) {
        const std::array<Value, 2> at{Value(x), Value(y)};
        return s.CallScriptValue(test, at).Truth();
    });
    const double hsp = s.Get(Var<"hsp">).Real();
    if ((walls.left && LessEqual(hsp, 0)) || (walls.right && GreaterEqual(hsp, 0))) s.Set(Var<"hsp">, kMetal.Apply(hsp));
    const double vsp = s.Get(Var<"vsp">).Real();
    if ((walls.above && LessEqual(vsp, 0)) || (walls.below && GreaterEqual(vsp, 0))) s.Set(Var<"vsp">, kMetal.Apply(vsp));
    return Value();
}

GAME_SCRIPT_ASSET(scr_bounceback_metal, GAME_FUNCTION(scr_bounceback_metal));

}  // namespace
