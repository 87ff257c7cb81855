/*
 * Turns an encoded image into a sprite in stages, each usable as an entry of its own: file,
 * encoded bytes, RGBA pixels, then a strip cut into frames. The first bytes of the data choose the
 * decoder, and the file's name plays no part in that choice. Each stage frees the buffer it
 * obtained once the next returns, so nothing further down may hold on to it. Box and masks are
 * derived last, from the frames and flags set before them.
 */
#include "data/files/LoadSave.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/BitmapLoader.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"

#include <cstring>

namespace {

uint8_t* DecodeGif(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    return ReadGIF(data, length, width, height, false, false);
}

uint8_t* DecodePng(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    // The decoder keeps its block for the next call: the caller gets a copy of its own.
    const uint8_t* pixels = PNG_DecodeToRGBA(data, length, width, height, false);
    // Stays null when decoding fails, which LoadFromEncoded reads as failure. The copy comes from
    // MemoryManager_Alloc because LoadFromEncoded releases it with MemoryManager_Free.
    uint8_t* copy = nullptr;
    if (pixels) {
        // Four bytes a pixel, multiplied as size_t: 64 by 32 pixels take 8192 bytes.
        const size_t bytes = size_t(*width) * size_t(*height) * 4;
        copy = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(copy, pixels, bytes);
    }
    // Has to follow the copy, since pixels points into the decoder's own block.
    PNG_FreeReader();
    return copy;
}

uint8_t* DecodeJpeg(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    return ReadJPEG(data, length, width, height, false);
}

// The formats a sprite file may have, told apart by their first bytes.
struct SpriteFormat {
    uint8_t signature[4];
    // How many signature bytes are compared; JPEG uses three, so its fourth is mere padding.
    int32_t signatureBytes;
    uint8_t* (*decode)(const uint8_t*, int32_t, int32_t*, int32_t*);
};
constexpr SpriteFormat kFormats[] = {
    {{'G', 'I', 'F', '8'}, 4, DecodeGif},
    {{0x89, 'P', 'N', 'G'}, 4, DecodePng},
    {{0xFF, 0xD8, 0xFF, 0}, 3, DecodeJpeg},
};

}  // namespace

bool CSprite::LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBackground, bool smooth,
                           int32_t x, int32_t y, bool keepAlpha) {
    // A skeleton file that fails to load is not given up: it falls through and is tried as an
    // ordinary image.
    if (path && Sprite_IsSkeletonFile(path) && LoadSkeletonFile(path)) return true;
    int size = 0;
    char* bytes = path ? LoadSave_ReadFile(path, &size) : nullptr;
    if (!bytes) return false;
    const bool loaded = LoadFromEncoded(reinterpret_cast<const uint8_t*>(bytes), size, frames, precise,
                                        removeBackground, smooth, x, y, keepAlpha);
    MemoryManager_Free(bytes);
    return loaded;
}

bool CSprite::LoadFromEncoded(const uint8_t* data, int32_t size, int32_t frames, bool precise, bool removeBackground,
                              bool smooth, int32_t x, int32_t y, bool keepAlpha) {
    for (const SpriteFormat& format : kFormats) {
        // The size is checked before memcmp so that short data is not read past its end. Null data
        // matches no format and ends in false.
        if (!data || size < format.signatureBytes ||
            std::memcmp(data, format.signature, size_t(format.signatureBytes)) != 0)
            continue;
        int32_t width = 0, height = 0;
        uint8_t* pixels = format.decode(data, size, &width, &height);
        // The first matching signature settles the result: if its decoder fails, no other format
        // is tried.
        const bool loaded =
            pixels && LoadFromPixels(pixels, width, height, frames, precise, removeBackground, smooth, x, y, keepAlpha);
        MemoryManager_Free(pixels);
        return loaded;
    }
    return false;
}

bool CSprite::LoadFromPixels(const uint8_t* rgba, int32_t imageWidth, int32_t imageHeight, int32_t frames,
                             bool precise, bool removeBackground, bool smooth, int32_t x, int32_t y, bool keepAlpha) {
    BitmapLoader loader(rgba, imageWidth, imageHeight);
    if (!LoadStrip(loader, removeBackground, smooth, frames, keepAlpha)) return false;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    preload = true;
    collisionKind = precise ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX;
    originX = x;
    originY = y;
    // From here the order matters: ComputeBBox and BuildMasks read the frame bitmaps and the
    // transparent flag from LoadStrip, and BuildMasks also reads collisionKind and the state of
    // the page entries.
    CreateTextures();
    BuildPageEntries();
    ComputeBBox();
    BuildMasks();
    return true;
}

bool CSprite::LoadStrip(IBitmapLoader& loader, bool removeBackground, bool smooth, int32_t frames, bool keepAlpha) {
    TBitmap* image = loader.GetFrame(0);
    // The old contents go before the image is checked, so a failed load leaves the sprite cleared
    // and not as it was.
    Clear();
    transparent = removeBackground;
    this->smooth = smooth;
    frameCount = frames;
    if (!image) {
        g_DebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    if (frameCount < 1) frameCount = 1;
    // More frames than columns would make frames no pixel wide: such a strip does not load.
    if (frameCount > image->GetWidth() || image->GetHeight() < 1) {
        delete image;
        frameCount = 0;
        return false;
    }
    // Whole division: a strip 100 wide with 3 frames gives frames of 33, and the last column is
    // dropped.
    width = image->GetWidth() / frameCount;
    height = image->GetHeight();
    CBitmap32 strip;
    strip.FromTBitmap(image, removeBackground, smooth, keepAlpha);
    delete image;
    for (int32_t i = 0; i < frameCount; ++i) {
        auto* frame = new CBitmap32();
        // Frames lie side by side in one row, so frame i starts at column i * width.
        frame->InitFromRegion(&strip, i * width, 0, width, height);
        bitmaps.push_back(frame);
    }
    return true;
}
