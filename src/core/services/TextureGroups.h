#pragma once

#include <cstdint>

class CSprite;
struct DeviceTexture;
struct SpriteBox;

// The least of the texture groups and of the sprite box and mask building that the sprite
// builtins call, until the texture load manager exists: textures load at their first draw, and
// the box and mask entries leave the sprite as it is.

// Makes the texture's device objects now; nothing, the draw that needs them makes them.
void GR_D3D_Prefetch_Texture(DeviceTexture* texture);
// Recomputes the group's loaded and fetched flags; nothing, no group is tracked.
void TextureGroup_UpdateStatus(int32_t group);
// A changed mode (0 to 2) is stored and the box recomputed; the sprite is left as it is.
void Sprite_SetBBoxMode(CSprite* sprite, int32_t mode);
// Rebuilds the collision masks (tolerance in the top byte); the sprite is left as it is.
void Sprite_BuildCollisionMasks(CSprite* sprite, bool separateMasks, int32_t bboxMode, const SpriteBox& box,
                                int32_t shape, uint32_t tolerance);
