#pragma once

#include "common/GameCode.h"

// What the movement library's members share: velocity written back from a speed and a direction,
// and the push that is held back so that it does not raise the speed past a limit.
namespace game {

// Sets the caller's (`hsp`, `vsp`) to the speed along the direction in degrees (90 is up).
void SetVelocity(const Code& code, double speed, double direction);

// Adds (px, py) to the caller's velocity through the push script (a force or an impulse), cut back
// so that the speed does not pass limit: in mode "all" its magnitude, in any other mode its
// component along the push. `factor` is what the push script multiplies the push by (the caller's
// `dt` for a force, 1 for an impulse).
void LimitedPush(const Script& script, const GlobalName& push, double factor);

}  // namespace game
