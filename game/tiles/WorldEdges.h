#pragma once

#include "tiles/EdgeVariants.h"

namespace game {

// How each world varies its straight edges; a world's room-start pass and its reveal pass draw
// alike.
extern const EdgeVariation kMoonEdges;
extern const EdgeVariation kVolcanoEdges;
extern const EdgeVariation kDeathrealmEdges;

}  // namespace game
