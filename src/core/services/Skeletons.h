#pragma once

#include <cstdint>
#include <vector>

class CSprite;

// The least of the skeleton data that the sprite builtins read, until skeleton sprites keep their
// skeletons: no skeleton sprite has skeleton data.

// The texture ids of the atlas pages of the sprite's skeleton data (-1 for a page without one);
// false when the sprite has no skeleton data.
bool Skeleton_GetAtlasPageTextures(const CSprite* sprite, std::vector<int32_t>* textures);
