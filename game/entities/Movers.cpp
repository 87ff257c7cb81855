/*
 * Pushes an object by changing only its speed, which the step then turns into a position; a push
 * applied after the step shows in the next one.
 */
#include "entities/Movers.h"

#include <cmath>

namespace game {

namespace {

constexpr int kUpdraft = 53;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }

}  // namespace

void RideUpdraft(const Code& code) {
    const Value updraft = code.Call<"instance_place">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kUpdraft);
    if (!code.Call<"instance_exists">(updraft).Truth()) return;
    const double strength = Number(code, Var<"updraft_strength">);
    code.Set(Var<"hsp">, Number(code, Var<"hsp">) + strength * code.GetOn(updraft, Var<"hsp_dir">).Real());
    code.Set(Var<"vsp">, Number(code, Var<"vsp">) + strength * code.GetOn(updraft, Var<"vsp_dir">).Real());
}

void MoveOrStopAtWalls(const Code& code) {
    // Rounds down on both sides of zero: from 10, a speed of 0.5 stays at 10 while -0.5 reaches 9.
    const double x = std::floor(code.Get(BuiltinVar<"x">).Real() + Number(code, Var<"hsp">));
    const double y = std::floor(code.Get(BuiltinVar<"y">).Real() + Number(code, Var<"vsp">));
    // The handler starts from the old position, as x and y are written only when the target is
    // free.
    if (code.CallScript<"scr_has_collision">(x, y).Truth()) {
        code.CallScript<"handle_collision_verynew">();
        return;
    }
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
}

}  // namespace game
