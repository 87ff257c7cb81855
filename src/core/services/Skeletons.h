#pragma once

#include <cstdint>
#include <vector>

class CSprite;

// What the sprite builtins read of a skeleton sprite's skeleton data.

// The texture ids of the atlas pages of the sprite's skeleton data (-1 for a page without one);
// false when the sprite has no skeleton data.
bool Skeleton_GetAtlasPageTextures(const CSprite* sprite, std::vector<int32_t>* textures);
