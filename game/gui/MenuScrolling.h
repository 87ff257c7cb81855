#pragma once

// What the two menu scrollables share: their defaults, keeping the focused child in view and
// easing the offset toward its target.
#include "common/GameCode.h"

namespace game::gui {

// The defaults both menu scrollables set after the scrollable's own.
void MenuScrollableDefaults(const Code& code);
// The scroll targets, where the offset rests until something moves them.
void MenuScrollableTargets(const Code& code);

// While the focus is inside the area, moves the targets so that the focused child's sprite box
// (its point when it has no sprite) lies in the window with the scroll margin beyond it.
void KeepFocusInView(const Code& code);

// Moves each axis's offset toward its target by the share lerp_factor of the distance left,
// within min_speed and max_speed pixels, landing exactly on it.
void EaseScroll(const Code& code);

}  // namespace game::gui
