// A saw blade creeps along the walls: left along a floor, up a wall on its left, right along a
// ceiling and up round the ceiling's end; with nothing around it it falls. It never turns back
// left by itself. That it cuts is the player's business.
#include "entities/Movers.h"

namespace {

using namespace game;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }

void SawbladeCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"vsp">, 0);
    code.Set(Var<"hsp">, -1);
    code.Set(Var<"xacc">, 0);
    code.Set(Var<"yacc">, 0);
    code.Set(Var<"grav">, 0.2);
}

void Head(const Code& code, double hsp, double vsp) {
    code.Set(Var<"hsp">, hsp);
    code.Set(Var<"vsp">, vsp);
}

// Every test sees the blade where the update found it.
void SawbladeStep(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const auto solid = [&](double dx, double dy) { return code.CallScript<"scr_has_collision">(x + dx, y + dy).Truth(); };
    if (solid(-1, 0)) {
        if (solid(0, 1) && !Equal(Number(code, Var<"hsp">), 0)) Head(code, 0, -1);
        if (solid(0, -1) && !Equal(Number(code, Var<"vsp">), 0)) Head(code, 1, 0);
    } else if (solid(-1, -1) && !solid(0, -1)) {
        Head(code, 0, -1);
    } else if (!solid(0, 1) && !solid(0, -1) && !solid(1, 0)) {
        code.Set(Var<"vsp">, Number(code, Var<"vsp">) + Number(code, Var<"grav">));
    }
    MoveOrStopAtWalls(code);
}

}  // namespace

GAME_OBJECT(obj_sawblade, GAME_HANDLER(Create_0, SawbladeCreate), GAME_HANDLER(Other_12, SawbladeStep));
