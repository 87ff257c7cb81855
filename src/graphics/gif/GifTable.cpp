#include "graphics/gif/GifTable.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/gif/GifPalette.h"
#include "graphics/gif/NeuQuant.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

GifLimits g_GifLimits;

namespace {

// The output buffer starts at this size and grows.
constexpr int kBufferStartSize = 16384;
// The application extension that makes viewers loop the animation forever.
constexpr char kLoopApplication[] = "NETSCAPE2.0";
constexpr uint8_t kLoopForever[] = {1, 0, 0};
constexpr int32_t kLongestDelay = 0xffff;

struct GifFrame {
    std::vector<uint8_t> raster;  // one palette index per pixel, row by row
    std::array<GifRgb, 256> colours;
    int32_t delay;  // hundredths of a second
};

struct GifHandle {
    int32_t buffer = -1;  // the output; -1 once the GIF is being discarded
    GifFileType* encoder = nullptr;
    int32_t width = 0, height = 0;
    uint8_t background = 0;
    std::vector<GifFrame> frames;
    uint64_t heldBytes = 0;
    bool writeFailed = false;
};

std::vector<std::unique_ptr<GifHandle>> s_gifs;

// Every byte the encoder writes goes to the end of the GIF's buffer. The encoder is always told
// that the write succeeded, so that it never stops half-way and keeps its memory its own; a failed
// write is remembered instead.
int WriteToBuffer(GifFileType* file, const GifByteType* bytes, int count) {
    auto* handle = static_cast<GifHandle*>(file->UserData);
    if (handle->buffer >= 0 && Buffer_WriteArray(handle->buffer, bytes, count) != 0) handle->writeFailed = true;
    return count;
}

GifHandle* HandleAt(int32_t gif) {
    return gif >= 0 && size_t(gif) < s_gifs.size() ? s_gifs[size_t(gif)].get() : nullptr;
}

// The first free slot; the table doubles (to one slot the first time) when every slot is taken.
size_t FreeSlot() {
    for (size_t i = 0; i < s_gifs.size(); ++i) {
        if (!s_gifs[i]) return i;
    }
    const size_t slot = s_gifs.size();
    s_gifs.resize(std::max<size_t>(1, slot * 2));
    return slot;
}

void CloseEncoder(GifHandle& handle) {
    int error = 0;
    if (handle.encoder) EGifCloseFile(handle.encoder, &error);
    handle.encoder = nullptr;
}

struct ColourMap {
    explicit ColourMap(const std::array<GifRgb, 256>& palette) {
        for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    ColorMapObject* Object() {
        object = {int(colours.size()), 8, false, colours.data()};
        return &object;
    }
    std::array<GifColorType, 256> colours;
    ColorMapObject object{};
};

// The whole file: header and screen with the fixed palette, each frame with its looping and delay
// blocks, its own palette and its raster, then the trailer. False when the encoder or the buffer
// refused any of it.
bool Encode(GifHandle& handle) {
    ColourMap fixed(GifPalette_Fixed());
    GifFileType* out = handle.encoder;
    // The frames carry extension blocks, which the older version of the format lacks.
    EGifSetGifVersion(out, true);
    bool ok = EGifPutScreenDesc(out, handle.width, handle.height, 8, handle.background, fixed.Object()) == GIF_OK;
    for (const GifFrame& frame : handle.frames) {
        if (!ok) break;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = frame.delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType controlBytes[4];
        EGifGCBToExtension(&control, controlBytes);
        ColourMap colours(frame.colours);
        ok = EGifPutExtensionLeader(out, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(out, int(sizeof kLoopApplication - 1), kLoopApplication) == GIF_OK &&
             EGifPutExtensionBlock(out, int(sizeof kLoopForever), kLoopForever) == GIF_OK &&
             EGifPutExtensionTrailer(out) == GIF_OK &&
             EGifPutExtension(out, GRAPHICS_EXT_FUNC_CODE, int(sizeof controlBytes), controlBytes) == GIF_OK &&
             EGifPutImageDesc(out, 0, 0, handle.width, handle.height, false, colours.Object()) == GIF_OK;
        for (int32_t row = 0; ok && row < handle.height; ++row) {
            ok = EGifPutLine(out, const_cast<GifPixelType*>(frame.raster.data()) + size_t(row) * size_t(handle.width),
                             handle.width) == GIF_OK;
        }
    }
    int error = 0;
    const bool closed = EGifCloseFile(out, &error) == GIF_OK;
    handle.encoder = nullptr;
    return ok && closed && !handle.writeFailed;
}

// Writes the GIF and frees its slot: the buffer's id, or -1 (the buffer gone) when encoding failed.
int32_t Finish(int32_t gif) {
    std::unique_ptr<GifHandle> handle = std::move(s_gifs[size_t(gif)]);
    if (Encode(*handle)) return handle->buffer;
    g_DebugConsole->Output("gif_save - could not write the GIF\n");
    Buffer_Free(handle->buffer);
    return -1;
}

// The surface's texture record; null when the surface is missing or has none.
DeviceTexture* SurfaceTexture(int32_t surface) {
    if (!GR_Surface_Exists(surface)) return nullptr;
    const SurfaceRecord* record = GR_Surface_Get(surface);
    return record ? GR_Texture_Get_Device_Texture(record->texture) : nullptr;
}

// The part of the frame that the surface covers, as frame columns and rows [begin, end); empty
// when the offset puts the surface wholly outside. In 64 bits: offsets may be any int32.
struct Overlap {
    int64_t columnBegin, columnEnd, rowBegin, rowEnd;
};
Overlap FrameOverlap(int64_t frameWidth, int64_t frameHeight, int64_t surfaceWidth, int64_t surfaceHeight, int64_t x,
                     int64_t y) {
    Overlap o{std::max<int64_t>(0, -x), std::min(frameWidth, surfaceWidth - x), std::max<int64_t>(0, -y),
              std::min(frameHeight, surfaceHeight - y)};
    o.columnEnd = std::max(o.columnEnd, o.columnBegin);
    o.rowEnd = std::max(o.rowEnd, o.rowBegin);
    return o;
}

// One learnt pixel in `factor`: the quantiser's sampling per quality.
int SampleFactor(int32_t quality) {
    switch (quality) {
        case 1: return 30;
        case 3: return 1;
        default: return 10;
    }
}

}  // namespace

bool Gif_SizeAllowed(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= GIF_MAX_SIDE && height <= GIF_MAX_SIDE &&
           uint64_t(width) * uint64_t(height) <= g_GifLimits.frameBytes;
}

int32_t Gif_Open(int32_t width, int32_t height, int32_t backgroundColour) {
    if (!Gif_SizeAllowed(width, height)) return -1;
    auto handle = std::make_unique<GifHandle>();
    handle->buffer = Buffer_Create(kBufferStartSize, buffer_grow, 1);
    if (handle->buffer < 0) return -1;
    int error = 0;
    handle->encoder = EGifOpen(handle.get(), WriteToBuffer, &error);
    if (!handle->encoder) {
        Buffer_Free(handle->buffer);
        return -1;
    }
    handle->width = width;
    handle->height = height;
    handle->background = GifPalette_FixedIndexOfColour(backgroundColour);
    const size_t slot = FreeSlot();
    s_gifs[slot] = std::move(handle);
    return int32_t(slot);
}

int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t x, int32_t y, int32_t quality) {
    GifHandle* handle = HandleAt(gif);
    if (!handle) return -1;
    DeviceTexture* texture = SurfaceTexture(surface);
    if (!texture) return -1;
    if (texture->format != SURFACE_RGBA8) {
        g_DebugConsole->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                               GR_Surface_Format_Name(texture->format), GR_Surface_Format_Name(SURFACE_RGBA8));
        return -1;
    }
    const size_t width = size_t(handle->width), height = size_t(handle->height), count = width * height;
    if (handle->heldBytes + count > g_GifLimits.heldBytes) {
        g_DebugConsole->Output("gif_add_surface - the GIF would hold more than %llu bytes of frames\n",
                               static_cast<unsigned long long>(g_GifLimits.heldBytes));
        return -1;
    }
    GifFrame frame;
    frame.delay = std::clamp(delay, 0, kLongestDelay);
    const int32_t surfaceWidth = texture->width, surfaceHeight = texture->height;
    uint8_t* pixels = GR_D3D_Read_Texture_Pixels(texture, 0, 0, surfaceWidth, surfaceHeight);
    if (!pixels) return 0;
    const Overlap overlap = FrameOverlap(handle->width, handle->height, surfaceWidth, surfaceHeight, x, y);
    // The surface pixel (x + column, y + row), 4 bytes red first.
    const auto pixelAt = [&](int64_t column, int64_t row) {
        return pixels + (size_t(y + row) * size_t(surfaceWidth) + size_t(x + column)) * 4;
    };
    frame.raster.assign(count, handle->background);
    if (quality == 0) {
        frame.colours = GifPalette_Fixed();
        for (int64_t row = overlap.rowBegin; row < overlap.rowEnd; ++row) {
            uint8_t* out = frame.raster.data() + size_t(row) * width;
            for (int64_t column = overlap.columnBegin; column < overlap.columnEnd; ++column) {
                const uint8_t* p = pixelAt(column, row);
                out[column] = GifPalette_FixedIndex(p[0], p[1], p[2]);
            }
        }
    } else {
        // Places outside the surface are black to the quantiser.
        std::vector<uint32_t> colours(count, 0);
        for (int64_t row = overlap.rowBegin; row < overlap.rowEnd; ++row) {
            for (int64_t column = overlap.columnBegin; column < overlap.columnEnd; ++column) {
                const uint8_t* p = pixelAt(column, row);
                colours[size_t(row) * width + size_t(column)] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            }
        }
        NeuQuantNet net(colours.data(), count, SampleFactor(quality));
        net.Build();
        frame.colours = net.ColourMap();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = colours[i];
            frame.raster[i] = net.Search(int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff));
        }
    }
    MemoryManager_Free(pixels);
    handle->frames.push_back(std::move(frame));
    handle->heldBytes += count;
    // Reported once the frame is in, so that a report that ends the script still leaves it added.
    if (quality != 0 && count < NeuQuantNet::kMinimumPixels) Error_Report("Gif too small");
    return 0;
}

int32_t Gif_SaveBuffer(int32_t gif) { return HandleAt(gif) ? Finish(gif) : -1; }

int32_t Gif_Save(int32_t gif, const char* fileName) {
    if (!HandleAt(gif)) return -1;
    const int32_t buffer = Finish(gif);
    if (buffer < 0) return -1;
    IBuffer* written = Buffer_Get(buffer);
    const bool saved = written && written->Save(fileName, 0, -1);
    Buffer_Free(buffer);
    return saved ? 0 : -1;
}

void Gif_FreeAll() {
    for (std::unique_ptr<GifHandle>& handle : s_gifs) {
        if (!handle) continue;
        const int32_t buffer = handle->buffer;
        handle->buffer = -1;
        CloseEncoder(*handle);
        Buffer_Free(buffer);
    }
    s_gifs.clear();
}
