// Settles the caller against the walls it touches: pushes it out of a wall on one side, records
// the sides it touches, bounces its speed off walls and ceilings at half strength and stops it on
// a floor.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

// The farthest a caller is pushed out of a wall, one pixel at a time.
constexpr int kPushLimit = 100;
constexpr double kBounce = -0.5;

struct Axis {
    const BuiltinVariableName* position;
    const VariableName* speed;
    const VariableName* lowSide;   // the wall flag toward smaller coordinates
    const VariableName* highSide;  // and toward larger ones
};

bool Touches(const Script& s, const Axis& axis, double offset) {
    const double x = s.Get(BuiltinVar<"x">).Real(), y = s.Get(BuiltinVar<"y">).Real();
    const bool horizontal = axis.position == &BuiltinVar<"x">;
    return s.CallScript<"scr_has_collision">(horizontal ? x + offset : x, horizontal ? y : y + offset).Truth();
}

// Pushes the caller away from the side at `offset` while it touches there; whether it moved.
bool PushOut(const Script& s, const Axis& axis, double offset) {
    bool moved = false;
    for (int i = 0; i < kPushLimit && Touches(s, axis, offset); ++i) {
        s.Set(*axis.position, s.Get(*axis.position).Real() - offset);
        moved = true;
    }
    return moved;
}

// Pushes out of a wall on one side only and records the sides touched; whether the axis was hit.
bool Settle(const Script& s, const Axis& axis) {
    const bool high = Touches(s, axis, 1), low = Touches(s, axis, -1);
    bool hit = false;
    if (high && !low) hit = PushOut(s, axis, 1);
    if (GreaterEqual(s.Get(*axis.speed).Real(), 0) && Touches(s, axis, 1)) {
        s.Set(*axis.highSide, true);
        hit = true;
    }
    if (low && !high) hit = PushOut(s, axis, -1) || hit;
    if (LessEqual(s.Get(*axis.speed).Real(), 0) && Touches(s, axis, -1)) {
        s.Set(*axis.lowSide, true);
        hit = true;
    }
    return hit;
}

bool Flag(const Script& s, const VariableName& name) { return s.Get(name).Truth(); }

void Bounce(const Script& s, const VariableName& speed) {
    const double value = s.Get(speed).Real();
    s.Set(speed, Greater(std::fabs(value), 0) ? value * kBounce : 0.0);
}

const Axis kHorizontal{&BuiltinVar<"x">, &Var<"hsp">, &Var<"onleftwall">, &Var<"onrightwall">};
const Axis kVertical{&BuiltinVar<"y">, &Var<"vsp">, &Var<"onupwall">, &Var<"ondownwall">};

Value handle_collision_new(const Script& s) {
    if (Settle(s, kHorizontal)) {
        const double hsp = s.Get(Var<"hsp">).Real();
        if ((Flag(s, Var<"onleftwall">) && LessEqual(hsp, 0)) || (Flag(s, Var<"onrightwall">) && GreaterEqual(hsp, 0))) {
            Bounce(s, Var<"hsp">);
        }
    }
    if (Settle(s, kVertical)) {
        const double vsp = s.Get(Var<"vsp">).Real();
        if (Flag(s, Var<"ondownwall">) && GreaterEqual(vsp, 0)) {
            s.Set(Var<"vsp">, 0);
        } else if (Flag(s, Var<"onupwall">) && LessEqual(vsp, 0)) {
            if (Greater(std::fabs(vsp), 0)) s.Set(Var<"timer_burrow">, 0);
            Bounce(s, Var<"vsp">);
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(handle_collision_new, GAME_FUNCTION(handle_collision_new));

}  // namespace
