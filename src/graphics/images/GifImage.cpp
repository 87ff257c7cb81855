#include "graphics/images/GifImage.h"

#include "graphics/images/ImageLimits.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <gif_lib.h>

#include <cstring>

namespace {

// An LZW code is at least 3 bits and stands for at most 4096 pixels.
constexpr uint64_t kMostPixelsPerByte = 4096 * 8 / 3;
constexpr int kGraphicControlCode = 0xF9;

struct MemoryReader {
    const uint8_t* data;
    int32_t length;
    int32_t position;
};

// Hands giflib at most what is left of the data.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const int32_t left = reader->length - reader->position;
    if (count < 0) return 0;
    if (count > left) count = left;
    std::memcpy(out, reader->data + reader->position, size_t(count));
    reader->position += count;
    return count;
}

GifFileType* Open(MemoryReader* reader) {
    if (!reader->data || reader->length <= 0) return nullptr;
    int error = 0;
    return DGifOpen(reader, ReadFromMemory, &error);
}

// The rows of an interlaced image arrive in four passes; this is the image row of stored row n.
int32_t InterlacedRow(int32_t n, int32_t height) {
    static constexpr int32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int32_t rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (n < rows) return kStart[pass] + n * kStep[pass];
        n -= rows;
    }
    return -1;
}

// Reads up to the first image: its colour indices (width x height, a new block), remembering the
// transparent colour of a graphic control extension met before it. Null when there is no image or
// the data is damaged.
uint8_t* ReadFirstImage(GifFileType* gif, int32_t length, int32_t* transparent) {
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return nullptr;
        if (record == TERMINATE_RECORD_TYPE) return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
            if (code == kGraphicControlCode && block && block[0] == 4 && (block[1] & 1)) *transparent = block[4];
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
        const GifImageDesc& desc = gif->Image;
        if (!Image_SizeFits(desc.Width, desc.Height, uint64_t(length), kMostPixelsPerByte)) return nullptr;
        auto* indices = static_cast<uint8_t*>(
            MemoryManager_Alloc(size_t(desc.Width) * size_t(desc.Height), __FILE__, __LINE__, true));
        if (!indices) return nullptr;
        for (int32_t n = 0; n < desc.Height; ++n) {
            const int32_t row = desc.Interlace ? InterlacedRow(n, desc.Height) : n;
            if (DGifGetLine(gif, indices + size_t(row) * size_t(desc.Width), desc.Width) == GIF_ERROR) {
                MemoryManager_Free(indices);
                return nullptr;
            }
        }
        return indices;
    }
}

// In row order, each pixel with alpha 0 next to pixels with alpha (3 x 3, clipped) takes their
// average red, green and blue; its alpha stays 0, so it never feeds a later pixel.
void BleedTransparent(uint8_t* pixels, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (pixel[3] != 0) continue;
            uint32_t sum[3] = {}, count = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const uint8_t* near = pixels + (size_t(ny) * size_t(width) + size_t(nx)) * 4;
                    if (near[3] == 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += near[c];
                    ++count;
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(sum[c] / count);
        }
    }
}

uint8_t* Decode(GifFileType* gif, int32_t length, bool bleed) {
    const int32_t width = gif->SWidth, height = gif->SHeight;
    if (!Image_SizeFits(width, height, uint64_t(length), kMostPixelsPerByte)) return nullptr;
    int32_t transparent = -1;
    uint8_t* indices = ReadFirstImage(gif, length, &transparent);
    if (!indices) return nullptr;
    uint8_t* out = Image_AllocPixels(width, height);
    const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : gif->Image.ColorMap;
    const GifImageDesc& desc = gif->Image;
    if (out && map) {
        for (int32_t iy = 0; iy < desc.Height; ++iy) {
            const int64_t y = int64_t(desc.Top) + iy;
            if (y < 0 || y >= height) continue;
            for (int32_t ix = 0; ix < desc.Width; ++ix) {
                const int64_t x = int64_t(desc.Left) + ix;
                const uint8_t index = indices[size_t(iy) * size_t(desc.Width) + size_t(ix)];
                // A colour index beyond the map has no colour: the pixel stays transparent.
                if (x < 0 || x >= width || index >= map->ColorCount) continue;
                uint8_t* pixel = out + (size_t(y) * size_t(width) + size_t(x)) * 4;
                pixel[0] = map->Colors[index].Red;
                pixel[1] = map->Colors[index].Green;
                pixel[2] = map->Colors[index].Blue;
                pixel[3] = index == transparent ? 0 : 255;
            }
        }
    }
    MemoryManager_Free(indices);
    if (out && bleed) BleedTransparent(out, width, height);
    return out;
}

}  // namespace

uint8_t* ReadGIF(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool /*scale*/, bool bleed) {
    MemoryReader reader{data, length, 0};
    GifFileType* gif = Open(&reader);
    uint8_t* out = gif ? Decode(gif, length, bleed) : nullptr;
    if (out) {
        *width = gif->SWidth;
        *height = gif->SHeight;
    }
    if (gif) DGifCloseFile(gif, nullptr);
    if (!out) g_DebugConsole->Output("ReadGIF :: a GIF error occured\n");
    return out;
}

bool GIF_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    MemoryReader reader{data, length, 0};
    GifFileType* gif = Open(&reader);
    if (!gif) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    DGifCloseFile(gif, nullptr);
    return true;
}
