#pragma once

#include <cstdint>

class CInstance;

// The instance on whose behalf a skeleton sprite draws (its animation state); null between draws.
extern CInstance* Skeleton_CurrentInstance;

// A sub-image within the comparison epsilon of -1 stands for the instance's image_index; other
// values are kept. Without an instance the image index is 0.
float Sprite_ResolveSubImage(float subImage, const CInstance* self);
// The int32 reading of the same rule: -1 becomes floor(image_index).
int32_t Sprite_ResolveFrame(int32_t frame, const CInstance* self);
