#pragma once

// The manager's share of every frame's surfaces: the view surfaces and the effect surfaces made
// and cleared before the views draw, composed into the finished frame after them, and freed when
// the manager ends.
#include "common/GameCode.h"

namespace game {

// Makes what is missing and clears every surface of the frame; the view camera goes to the
// camera rectangle.
void FrameSurfaces_Prepare(const Code& code);
// Lights, composes and post-processes the view passes and draws the finished frame over the
// camera rectangle; self is the manager.
void FrameSurfaces_Compose(const Code& code);
// Frees every surface that still exists, and the manager's pools.
void FrameSurfaces_Free(const Code& code);

}  // namespace game
