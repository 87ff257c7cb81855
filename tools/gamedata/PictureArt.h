#pragma once

#include "gamedata/Images.h"

#include <cstddef>

// Pieces the player meets drawn from their sizes: goal arches and portals' insides, turrets, and
// blocks that grow or shrink.
namespace gamedata {

// The sides a turret's barrel may face, the turret recipe's texts (up when it names none).
inline constexpr const char* kTurretFacings[] = {"", "up", "down", "left", "right"};
// Whether a block grows from its middle over the frames or shrinks into it, the grow recipe's texts.
inline constexpr const char* kGrowthWays[] = {"grow", "shrink"};

// A doorway: the frame filled in the colour but for an arched opening the shape of the goal
// portal's ellipse, with a lighter rim round the opening.
void DrawArch(Image& image, uint32_t colour);
// An upright ellipse filling the frame, striped in a spiral of the colour and a lighter shade.
void DrawSwirl(Image& image, uint32_t colour);
// A stone block with a barrel reaching out to the side it faces and a dark muzzle at its end.
void DrawTurret(Image& image, uint32_t colour, const std::string& facing);
// A block with a lit bevel, full size on the last frame of a growth (the first of a shrink) and
// smaller toward its middle on the others.
void DrawGrowth(Image& image, uint32_t colour, int32_t frame, int32_t frames, const std::string& way);

}  // namespace gamedata
