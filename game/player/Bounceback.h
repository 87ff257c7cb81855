#pragma once

#include "common/GameCode.h"

#include <functional>

namespace game {

// Which sides of the caller touch a wall, each tested a pixel to that side before anything changes.
struct WallContacts {
    bool right, left, below, above;
};
WallContacts ProbeWalls(const Code& code, const std::function<bool(double x, double y)>& touches);

// How a component of the speed that drives into a wall is turned back: multiplied by the factor,
// set to 0 when it is no faster than the threshold, raised to the minimum when slower than that.
struct Rebound {
    double factor, threshold, minimum;
    double Apply(double speed) const;
    // The factor and the minimum alone, without the threshold.
    double Reflect(double speed) const;
};

}  // namespace game
