#include "core/services/Skeletons.h"

bool Skeleton_GetAtlasPageTextures(const CSprite*, std::vector<int32_t>*) { return false; }
