#pragma once

#include "common/GameCode.h"

#include <array>

namespace game {

// The body sprites of a skin in its order: idle, idle hit, walk, walk hit, jump, jump hit, fall,
// fall hit.
using BodySprites = std::array<Value, 8>;

// The plain figure shown while the level is lost or won, or from inside a dark bubble.
inline constexpr int kPlainFigure = 328;

// The body sprite for self's state: standing, walking, rising or falling on the side gravity
// pulls to, in its hit form while self is hit.
Value BodySpriteForState(const Code& code, const BodySprites& sprites);

// Draws self as the player looks, with `sprite` as its body: at its whole-pixel drawing position,
// mirrored to its facing and flipped with gravity, under its canopy and in its bubble, through the
// parent's drawing; then puts back its position and plain scales and angle.
void DrawPlayerFigure(const Code& code, const Value& sprite);

}  // namespace game
