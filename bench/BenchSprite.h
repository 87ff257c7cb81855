#pragma once

#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>

// One 32 x 32 sprite with its origin at its centre, its frame a page entry covering a texture of
// its own. The frame points at `record`, so the holder must outlive the sprite.
struct BenchSprite {
    int32_t sprite = -1;
    int32_t texture = -1;
    uint8_t record[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// Makes the sprite and its texture; the display device must be open.
inline void Bench_MakeCentredSprite(BenchSprite& s) {
    s.texture = GR_Texture_Create_Empty(32, 32, false, false, SURFACE_RGBA8);
    const TexturePageEntry entry{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(s.texture)};
    std::memcpy(s.record, &entry, sizeof entry);
    Sprite_Init();
    s.sprite = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Get(s.sprite);
    sprite->width = sprite->height = 32;
    sprite->originX = sprite->originY = 16;
    sprite->frameCount = 1;
    sprite->pageEntries = {s.record};
    sprite->ComputeMaxRadius();
}
