#pragma once

#include "common/GameCode.h"

namespace game {

// A shockwave record's slots: the ring's frame, where it is, how large it is and grows, how long it
// has left of how long it had, how strong and which colour it is, and the tag its maker gave it.
enum ShockwaveSlot {
    kShockwaveFrame,
    kShockwaveX,
    kShockwaveY,
    kShockwaveScale,
    kShockwaveGrowth,
    kShockwaveLife,
    kShockwaveStartLife,
    kShockwaveAlpha,
    kShockwaveRed,
    kShockwaveGreen,
    kShockwaveTag,
    kShockwaveSlots
};

// The controller's list of live shockwaves; a missing controller is reported by the runtime.
Value ShockwaveList(const Code& code);

// A fresh record holding the same values: records are stored as values, so a change never reaches
// an array that someone may still hold.
Value ShockwaveCopy(const Code& code, const Value& record);

}  // namespace game
