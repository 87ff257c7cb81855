#pragma once

// What the opening and the closing circle wipes share: how a circle is placed, how the band is
// drawn into a surface of the window's size, and what goes with the wipe.
#include "common/GameCode.h"

namespace game::wipe {

// Each channel of the circles' dark grey, unless the creator chooses another colour.
constexpr int kShade = 19;

// Places the next circle of the band at the radius: 5 pixels right of the one before, at a random
// height. Each placement takes two numbers from the random generator.
void PlaceCircle(const Code& code, double radius);
// The radius of each of the first circles, up to the count, changes by the amount.
void ChangeRadii(const Code& code, double count, double amount);
// Draws the circles, all of them or only those with a radius above 0, into the wipe's surface,
// made anew when it was lost, and that surface at the top left of the GUI layer.
void Draw(const Code& code, bool onlyPositive);
// After the inherited clean-up: the list and the surface go; the circles are left to the collector.
void CleanUp(const Code& code);

}  // namespace game::wipe
