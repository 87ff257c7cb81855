/*
 * Gives a sprite a filled circle as its image, by drawing it on a temporary 64 by 64 surface and
 * reading that back as a bitmap. It returns -1 when the surface cannot be created or targeted, and
 * otherwise the index, even if no such sprite exists.
 */
#include "sprites/SpritePlaceholder.h"

#include "graphics/bitmaps/TBitmap.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

int32_t Sprite_SetPlaceholderImage(int32_t index) {
    constexpr int32_t kSide = 64;
    const int32_t surface = GR_Surface_Create(kSide, kSide, -1, SURFACE_RGBA8);
    if (surface < 0) return -1;
    if (!GR_Surface_Set_Target(0, surface)) {
        GR_Surface_Free(surface, false);
        return -1;
    }
    GR_Draw_Circle(kSide / 2.0f, kSide / 2.0f, kSide / 2.0f, false);
    TBitmap* bitmap = GR_Surface_Screenshot_Part(surface, 0, 0, kSide, kSide);
    if (CSprite* sprite = Sprite_Get(index); sprite && bitmap)
        sprite->SetFromBitmap(bitmap, true, true, true, false, 0, 0, false);
    delete bitmap;
    // The target is reset before the surface is freed, so drawing is never left aimed at a freed
    // surface.
    GR_Surface_Reset_Target();
    GR_Surface_Free(surface, false);
    return index;
}
