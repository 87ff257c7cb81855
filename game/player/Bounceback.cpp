/*
 * Finds which sides of the caller touch a wall, using the test the caller passes in, and computes
 * the speed component that a wall turns back.
 */
#include "player/Bounceback.h"

#include <cmath>

namespace game {

namespace {

// The comparison epsilon, which the tests compare against as well as use.
constexpr double kEpsilon = 0.00001;

double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

WallContacts ProbeWalls(const Code& code, const std::function<bool(double x, double y)>& touches) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    WallContacts contacts{};
    contacts.right = touches(x + 1, y);
    contacts.left = touches(x - 1, y);
    contacts.below = touches(x, y + 1);
    contacts.above = touches(x, y - 1);
    return contacts;
}

double Rebound::Reflect(double speed) const {
    speed *= factor;
    // The sign is taken after the factor: speed 3, factor -0.5 and minimum 2 give -1.5, then -2. A
    // speed of 0 stays 0.
    if (Less(std::fabs(speed) - minimum, -kEpsilon)) speed = Sign(speed) * minimum;
    return speed;
}

double Rebound::Apply(double speed) const {
    // A speed equal to the threshold also stops.
    if (!Greater(std::fabs(speed) - threshold, kEpsilon)) return 0;
    return Reflect(speed);
}

}  // namespace game
