#include "player/Forces.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

void Push(const Script& s, const GlobalName& push, double px, double py) {
    const Value args[] = {px, py};
    s.CallScriptValue(s.Get(push), args);
}

double Speed(const Code& code, double hsp, double vsp) { return code.Call<"point_distance">(0, 0, hsp, vsp).Real(); }

// The magnitude of the velocity may not pass limit: a push that would lengthen it past limit turns
// the velocity toward the push and sets its length instead; one that does not lengthen it is added.
void LimitMagnitude(const Script& s, const GlobalName& push, double factor, double px, double py, double limit) {
    const double hsp = s.Get(Var<"hsp">).Real(), vsp = s.Get(Var<"vsp">).Real();
    const double pushed = Speed(s, hsp + px * factor, vsp + py * factor), current = Speed(s, hsp, vsp);
    if (LessEqual(pushed, limit) || LessEqual(pushed, current)) {
        Push(s, push, px, py);
        return;
    }
    const double direction = s.Call<"point_direction">(0, 0, hsp + px, vsp + py).Real();
    SetVelocity(s, Less(current, limit) ? limit : current, direction);
}

// The velocity's component along the push may not pass limit; a push that only slows motion
// against it is never cut.
void LimitAlong(const Script& s, const GlobalName& push, double factor, double px, double py, double limit) {
    const double hsp = s.Get(Var<"hsp">).Real(), vsp = s.Get(Var<"vsp">).Real();
    const double direction = s.Call<"point_direction">(0, 0, px, py).Real();
    const double turn = s.Call<"angle_difference">(s.Call<"point_direction">(0, 0, hsp, vsp), direction).Real();
    const double along = Speed(s, hsp, vsp) * std::cos(Radians(turn));
    const double pushed = along + Speed(s, px, py) * factor;
    if (Less(pushed, 0) || LessEqual(pushed, limit)) {
        Push(s, push, px, py);
    } else if (Less(along, limit)) {
        const double rest = limit - along;
        Push(s, push, rest * std::cos(Radians(direction)), -rest * std::sin(Radians(direction)));
    }
}

}  // namespace

void SetVelocity(const Code& code, double speed, double direction) {
    code.Set(Var<"hsp">, speed * std::cos(Radians(direction)));
    code.Set(Var<"vsp">, -speed * std::sin(Radians(direction)));
}

void LimitedPush(const Script& s, const GlobalName& push, double factor) {
    const Value mode = s.Arg(3);
    const double px = s.Real(0), py = s.Real(1), limit = s.Real(2);
    if (mode.IsString() && mode.Text() == "all") {
        LimitMagnitude(s, push, factor, px, py, limit);
    } else {
        LimitAlong(s, push, factor, px, py, limit);
    }
}

}  // namespace game
