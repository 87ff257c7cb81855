#pragma once

#include "gamedata/Images.h"

#include <cstddef>

// Small pictures of things the player meets: drawn pixel art, goal arches and portals' insides,
// turrets, and blocks that grow or shrink.
namespace gamedata {

// The names of the drawn pictures, the picture recipe's texts.
inline constexpr const char* kPictureNames[] = {"key", "skull", "gem", "parachute", "arrow", "button", "pressed", "cauldron", "clod", "plant"};
// The sides a turret's barrel may face, the turret recipe's texts (up when it names none).
inline constexpr const char* kTurretFacings[] = {"", "up", "down", "left", "right"};
// Whether a block grows from its middle over the frames or shrinks into it, the grow recipe's texts.
inline constexpr const char* kGrowthWays[] = {"grow", "shrink"};

// The named picture in the colour with its lighter and darker shades, centred at the largest whole
// scale that fits.
void DrawPicture(Image& image, uint32_t colour, const std::string& name);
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
