#pragma once

// Draws a list of background entries, as the room set-up makes them, tiled over the room.
#include "common/GameCode.h"

namespace game {

// Every entry of self's list in order, with parallax against the camera's background position, a
// fixed offset, a horizontal drift and frame animation by the level's tick.
void BackgroundLayers_Draw(const Code& code, const VariableName& list);

}  // namespace game
