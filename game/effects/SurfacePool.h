#pragma once

// The shared layout of the surface pool: its entries and the key under which the entries of one
// size are found.
#include "common/GameCode.h"

namespace game {

// The fields of a pool entry, a list of five elements.
enum SurfacePoolField { kPoolWidth, kPoolHeight, kPoolSurface, kPoolClaimed, kPoolCountdown };

// Steps an unclaimed surface stays in the pool.
constexpr int kPoolIdleSteps = 300;

// The resolution key of a size, "width|height" with each number written as the string builtin
// writes it.
Value SurfacePool_Key(const Code& code, const Value& width, const Value& height);

}  // namespace game
