#pragma once

#include "graphics/bitmaps/Bitmap32.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <vector>

// Sprites made for particle drawing tests, their textures freed when the owner goes.
class ParticleSprites {
public:
    ~ParticleSprites() {
        for (int32_t sprite : sprites_) Sprite_Get(sprite)->FreeTextures();
    }

    // A sprite of two 4 x 4 frames, red then green, its origin at the centre.
    int32_t TwoFrameSprite() {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(index);
        sprite->width = sprite->height = 4;
        sprite->originX = sprite->originY = 2;
        sprite->frameCount = 2;
        for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u}) sprite->bitmaps.push_back(new CBitmap32(4, 4, colour));
        sprite->CreateTextures();
        sprite->BuildPageEntries();
        sprite->ComputeMaxRadius();
        sprites_.push_back(index);
        return index;
    }

private:
    std::vector<int32_t> sprites_;
};
