#pragma once

// The Create of a spike: the spike parent's, then the way its points face, in degrees as
// point_direction counts them. The player's touch test reads it.
#include "common/GameCode.h"

namespace game {

constexpr int kSpikeRight = 0, kSpikeUp = 90, kSpikeLeft = 180, kSpikeDown = 270;

inline void SpikeCreate(const Code& code, int angle) {
    code.EventInherited();
    code.Set(Var<"spike_angle">, angle);
}

}  // namespace game
