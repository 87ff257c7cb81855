/*
 * Turns a bitmap embedded in a vector sprite into a texture. DecodeVectorBitmap picks a decoder by
 * format, each of which fills a DecodedImage with RGBA pixels, and then uploads those pixels and
 * writes the texture, its device and the real size to the shape entry. Null pixels are the sign of
 * failure throughout. The pixel block is freed when the DecodedImage goes out of scope, whichever
 * way the function ends.
 */
#include "data/structures/CStream.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Values of the file's format word. Formats 5 and 8 share the palette decoder, and 6, 7 and 9
// share the direct one.
enum InlineBitmapFormat : int32_t {
    INLINE_JPEG_SHARED_TABLES = 0,
    INLINE_JPEG = 1,
    INLINE_JPEG_ALPHA = 2,
    INLINE_PNG = 3,
    INLINE_GIF = 4,
    INLINE_PALETTE = 5,
    INLINE_BGRA = 6,
    INLINE_BGRA_2 = 7,
    INLINE_PALETTE_2 = 8,
    INLINE_BGRA_3 = 9,
};

// Decoded RGBA pixels with their size; the block belongs to the memory manager.
struct DecodedImage {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;

    DecodedImage() = default;
    // The destructor frees the block, so a copy would free it twice.
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    ~DecodedImage() { MemoryManager_Free(pixels); }
    size_t Bytes() const { return size_t(width) * size_t(height) * 4; }
};

// The decoders take an int32 length; an empty block or one too long for that is refused before the
// cast.
bool FitsDecoder(size_t bytes) { return bytes > 0 && bytes <= size_t(INT32_MAX); }

void DecodeJpeg(const uint8_t* data, size_t bytes, DecodedImage& out) {
    if (FitsDecoder(bytes)) out.pixels = ReadJPEG(data, int32_t(bytes), &out.width, &out.height, false);
}

void DecodePng(const uint8_t* data, size_t bytes, DecodedImage& out) {
    if (!FitsDecoder(bytes)) return;
    // The decoder keeps its block until it is freed: the image takes a copy of its own.
    const uint8_t* pixels = PNG_DecodeToRGBA(data, int32_t(bytes), &out.width, &out.height, false);
    if (pixels) {
        out.pixels = static_cast<uint8_t*>(MemoryManager_Alloc(out.Bytes(), __FILE__, __LINE__, false));
        std::memcpy(out.pixels, pixels, out.Bytes());
    }
    // Runs after a failed decode too, and must stay behind the copy, which reads from the
    // decoder's own block.
    PNG_FreeReader();
}

// The alpha block is zlib data behind a length word; its bytes become the alpha of the first
// pixels, as many as it covers. It may not inflate beyond the size of the image itself.
void ApplyAlpha(const uint8_t* alpha, size_t bytes, DecodedImage& image) {
    if (!image.pixels || !FitsDecoder(bytes)) return;
    CStream stream(0);
    stream.external = true;
    // The stream points straight at the caller's bytes, which must stay valid until the inflating
    // is done.
    stream.data = const_cast<uint8_t*>(alpha);
    stream.size = int64_t(bytes);
    const std::unique_ptr<CStream> inflated(ZDecompressStream(&stream, int64_t(image.Bytes())));
    if (!inflated) return;
    // A 10 x 10 image has 100 pixels: 60 inflated bytes set the alpha of the first 60 and the
    // others keep theirs, while of 150 bytes the last 50 are ignored.
    const size_t covered = std::min(size_t(inflated->size), image.Bytes() / 4);
    for (size_t i = 0; i < covered; ++i) image.pixels[i * 4 + 3] = inflated->data[i];
}

// The colour word e3 << 24 | e0 << 16 | e1 << 8 | e2 of four stored bytes, as RGBA bytes.
void PutSwapped(uint8_t* pixel, const uint8_t* e) {
    // Stored bytes 10 20 30 FF become 30 20 10 FF.
    pixel[0] = e[2], pixel[1] = e[1], pixel[2] = e[0], pixel[3] = e[3];
}

// Rows of 8-bit indices padded to whole words; an index past the palette is transparent black.
void DecodePalette(const uint8_t* image, size_t imageBytes, const uint8_t* palette, size_t paletteBytes,
                   DecodedImage& out) {
    // A width of 5 gives rows of 8 bytes; the last 3 are skipped.
    const size_t rowBytes = (size_t(out.width) + 3) / 4 * 4;
    // Checked once for the whole image, so the loops can read indices without a test of their own.
    if (rowBytes * size_t(out.height) > imageBytes) return;
    out.pixels = Image_AllocPixels(out.width, out.height);
    for (size_t y = 0; y < size_t(out.height); ++y) {
        for (size_t x = 0; x < size_t(out.width); ++x) {
            const size_t entry = size_t(image[y * rowBytes + x]) * 4;
            // A 12-byte palette holds entries 0 to 2; index 3 would need 16 bytes and is skipped,
            // leaving the pixel as Image_AllocPixels made it.
            if (entry + 4 <= paletteBytes) PutSwapped(out.pixels + (y * size_t(out.width) + x) * 4, palette + entry);
        }
    }
}

void DecodeDirect(const uint8_t* image, size_t imageBytes, DecodedImage& out) {
    const size_t pixels = size_t(out.width) * size_t(out.height);
    // Dividing drops a trailing part of a pixel: a 4 x 4 image needs 64 bytes, and 63 count as 15
    // pixels and are refused.
    if (imageBytes / 4 < pixels) return;
    out.pixels = Image_AllocPixels(out.width, out.height);
    for (size_t i = 0; i < pixels; ++i) PutSwapped(out.pixels + i * 4, image + i * 4);
}

}  // namespace

// The declared size sets the dimensions only for palette and direct formats; JPEG, PNG and GIF
// report their own. Alpha, palette and tables are each read only by the formats that use them.
void CSprite::DecodeVectorBitmap(VectorShapeEntry& bitmap, int32_t format, const uint8_t* image, size_t imageBytes,
                                 const uint8_t* alpha, size_t alphaBytes, const uint8_t* palette, size_t paletteBytes,
                                 const uint8_t* tables, size_t tableBytes) {
    const int64_t declaredWidth = bitmap.width, declaredHeight = bitmap.height;
    if (declaredWidth < 0 || declaredHeight < 0 ||
        uint64_t(declaredWidth) * uint64_t(declaredHeight) > IMAGE_MAX_PIXELS)
        return;
    // Zeroed before decoding, so that an entry whose image can't be decoded ends with no size.
    bitmap.width = bitmap.height = 0;
    DecodedImage decoded;
    switch (format) {
    case INLINE_JPEG_SHARED_TABLES: {
        // The shared tables go in front of the image data because the decoder takes one continuous
        // stream.
        std::vector<uint8_t> stream(tables, tables + tableBytes);
        stream.insert(stream.end(), image, image + imageBytes);
        DecodeJpeg(stream.data(), stream.size(), decoded);
        break;
    }
    case INLINE_JPEG: DecodeJpeg(image, imageBytes, decoded); break;
    case INLINE_JPEG_ALPHA:
        DecodeJpeg(image, imageBytes, decoded);
        ApplyAlpha(alpha, alphaBytes, decoded);
        break;
    case INLINE_PNG: DecodePng(image, imageBytes, decoded); break;
    case INLINE_GIF:
        if (FitsDecoder(imageBytes))
            decoded.pixels = ReadGIF(image, int32_t(imageBytes), &decoded.width, &decoded.height, false, false);
        break;
    case INLINE_PALETTE:
    case INLINE_PALETTE_2:
    case INLINE_BGRA:
    case INLINE_BGRA_2:
    case INLINE_BGRA_3:
        if (declaredWidth == 0 || declaredHeight == 0) return;
        decoded.width = int32_t(declaredWidth), decoded.height = int32_t(declaredHeight);
        if (format == INLINE_PALETTE || format == INLINE_PALETTE_2)
            DecodePalette(image, imageBytes, palette, paletteBytes, decoded);
        else
            DecodeDirect(image, imageBytes, decoded);
        break;
    default: return;
    }
    if (!decoded.pixels) return;
    bitmap.width = decoded.width, bitmap.height = decoded.height;
    bitmap.texture = GR_Texture_Create_From_Pixels(decoded.width, decoded.height, decoded.pixels,
                                                   int32_t(decoded.Bytes()), SURFACE_RGBA8);
    const Texture* texture = GR_Texture_Get(bitmap.texture, false, false, false, false);
    // Kept beside the handle; null when the texture can't be looked up.
    bitmap.device = texture ? texture->device : nullptr;
}
