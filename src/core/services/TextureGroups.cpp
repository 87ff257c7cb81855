/*
 * Four bodies that do nothing, so a caller's texture, group and sprite stay untouched.
 */
#include "core/services/TextureGroups.h"

void GR_D3D_Prefetch_Texture(DeviceTexture*) {}

void TextureGroup_UpdateStatus(int32_t) {}

void Sprite_SetBBoxMode(CSprite*, int32_t) {}

void Sprite_BuildCollisionMasks(CSprite*, bool, int32_t, const SpriteBox&, int32_t, uint32_t) {}
