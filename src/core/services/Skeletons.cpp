/*
 * Appends one texture id per atlas page to the caller's list without clearing it first; without
 * loaded skeleton data the list stays untouched.
 */
#include "core/services/Skeletons.h"

#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"

bool Skeleton_GetAtlasPageTextures(const CSprite* sprite, std::vector<int32_t>* textures) {
    if (!sprite || !sprite->skeleton || !sprite->skeleton->IsLoaded()) return false;
    const int32_t pages = sprite->skeleton->GetAtlasPageCount();
    for (int32_t page = 0; page < pages; ++page) textures->push_back(sprite->skeleton->GetAtlasPageTexture(page));
    return true;
}
