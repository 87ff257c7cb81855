#pragma once

// The easing that gliding GUI sprites and the options rows' description texts share: a move keeps
// where it started (`old_target_*`), where it goes (`target_*`), its progress `localpos` from 0 to
// 1 and the progress per step `localspeed`; the position follows a cubic ease-out of the progress
// and snaps onto the target once closer than `threshold`.
#include "common/GameCode.h"

namespace game::gui {

// Progress per step of a move over the distance at the average speed. A move of no length is
// snapped onto at once and needs none: 0, rather than a division by zero.
double GlideSpeed(double speed, double distance);

// Advances the calling instance's progress by one step and gives the eased share of the move.
double GlideStep(const Code& code);

// Starts a horizontal glide of the description text in the calling instance's `text_description`
// from its offset `x_text` to the offset in `target`; an instant one puts the text there at once.
void GlideDescription(const Code& code, const VariableName& target, bool instant);

}  // namespace game::gui
