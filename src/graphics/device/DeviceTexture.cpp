/*
 * Creates, fills, decodes and frees texture records, which pair a size and format with a CPU pixel
 * block, an image in memory, or neither. A record built from pixels gets its block at once through
 * CopySurface, while one built from an image is only measured and keeps a pointer to the bytes. An
 * encoded image must go through GR_D3D_Texture_Decode before GR_D3D_Texture_Upload_Pixels can
 * return anything for it; a raw one is read in place. Size, name and support queries go through
 * one format table. Records sit on a shared linked list from construction until
 * GR_D3D_Delete_Texture unlinks them.
 */
#include "graphics/device/DeviceTexture.h"

#include "graphics/images/ImageDecodeJobs.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"

#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/QoiImage.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Every record, newest first, so that the display device can reach them all (after a device loss).
DeviceTexture* s_records = nullptr;

constexpr uint32_t kRawMagic = 0x20574152;  // "RAW "
// Four little-endian 32-bit words: the magic, width, height, and a word that selects 2-byte pixels
// when it is 1 and 4-byte pixels otherwise. The pixels follow directly.
constexpr uint32_t kRawHeaderBytes = 16;

struct FormatEntry {
    int32_t format;
    const char* name;
    platform::DXGI_FORMAT device;
    // In bytes. Allocation sizes, row strides and upload pitches are computed from it, so it must
    // agree with the device format in the same row.
    int32_t pixelSize;
    // The answer GR_D3D_Is_Format_Supported gives until the display has a ready device; after that
    // the device itself is asked.
    bool supportedWithoutDevice;
};
// The compressed kinds (1-5) and any other have no name, a pixel size of 1 and no support without a
// device; the compressed ones are never made here, so they are left out.
constexpr FormatEntry kFormats[] = {
    {SURFACE_RGBA8, "surface_rgba8unorm", platform::DXGI_FORMAT_R8G8B8A8_UNORM, 4, true},
    {SURFACE_R16F, "surface_r16float", platform::DXGI_FORMAT_R16_FLOAT, 2, true},
    {SURFACE_R32F, "surface_r32float", platform::DXGI_FORMAT_R32_FLOAT, 4, true},
    {SURFACE_RGBA4, "surface_rgba4unorm", platform::DXGI_FORMAT_B4G4R4A4_UNORM, 2, false},
    {SURFACE_R8, "surface_r8unorm", platform::DXGI_FORMAT_R8_UNORM, 1, true},
    {SURFACE_RG8, "surface_rg8unorm", platform::DXGI_FORMAT_R8G8_UNORM, 2, true},
    {SURFACE_RGBA16F, "surface_rgba16float", platform::DXGI_FORMAT_R16G16B16A16_FLOAT, 8, true},
    {SURFACE_RGBA32F, "surface_rgba32float", platform::DXGI_FORMAT_R32G32B32A32_FLOAT, 16, true},
};

// Returns a pointer into the static table, or null for a kind without a row, so each caller
// supplies its own fallback.
const FormatEntry* FindFormat(int32_t format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

// The size probe of the image's kind; false when it cannot read the image.
bool Measure(const uint8_t* image, int32_t size, uint32_t magic, int32_t* width, int32_t* height) {
    switch (Image_KindOf(magic)) {
        case ImageKind::Png: return PNG_GetSize(image, size, width, height);
        case ImageKind::Qoi: return QOI_GetSize(image, uint32_t(size), width, height);
        case ImageKind::Gif: return GIF_GetSize(image, size, width, height);
        case ImageKind::Jpeg:
        // The caller lets only recognised kinds through, so in practice the JPEG probe below is
        // reached for JPEG data.
        case ImageKind::Unknown: break;
    }
    return JPEG_GetSize(image, size, width, height);
}

bool IsEncodedImage(uint32_t magic) { return Image_KindOf(magic) != ImageKind::Unknown; }

}  // namespace

// The initialiser list reads the old list head into next before the body makes this record the new
// head. No lock is taken here or when the record is unlinked.
DeviceTexture::DeviceTexture(int32_t width, int32_t height, int32_t mipLimit)
    : width(width), height(height), mipLimit(mipLimit), next(s_records) {
    s_records = this;
}

int32_t GR_Surface_Format_Size(int32_t format) {
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->pixelSize : 1;
}

const char* GR_Surface_Format_Name(int32_t format) {
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->name : "surface_unknown";
}

platform::DXGI_FORMAT GR_D3D_Get_DXGI_Format(int32_t format) {
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->device : platform::DXGI_FORMAT_UNKNOWN;
}

bool GR_D3D_Is_Format_Supported(int32_t format) {
    const FormatEntry* entry = FindFormat(format);
    if (!g_Display.deviceReady || !g_Display.device) return entry && entry->supportedWithoutDevice;
    using namespace platform;
    // Every one of these uses is required together: a format that can be sampled but not blended
    // into, for example, counts as unsupported.
    constexpr UINT kNeeded = D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_SHADER_SAMPLE |
                             D3D11_FORMAT_SUPPORT_RENDER_TARGET | D3D11_FORMAT_SUPPORT_BLENDABLE;
    UINT support = 0;
    if (FAILED(g_Display.device->CheckFormatSupport(GR_D3D_Get_DXGI_Format(format), &support))) return false;
    return (support & kNeeded) == kNeeded;
}

DeviceTexture* GR_D3D_Create_Empty_Texture(int32_t width, int32_t height, int32_t mipLimit, uint32_t createFlags,
                                           int32_t format) {
    // An empty size still yields a valid 0 x 0 record that carries the format but no pixels or
    // flags, so the caller never gets null for it.
    if (width <= 0 || height <= 0) {
        auto* bare = new DeviceTexture(0, 0, 0);
        bare->format = format;
        return bare;
    }
    DeviceTexture* texture;
    // Targets get no CPU block and are not clamped to the largest texture side. The depth flag has
    // an effect only together with the target flag.
    if (createFlags & TEXTURE_CREATE_TARGET) {
        texture = new DeviceTexture(width, height, 0);
        if (createFlags & TEXTURE_CREATE_DEPTH) texture->flags |= DEVICE_TEXTURE_DEPTH;
    } else {
        // Each side is clamped separately, so with a limit of 2048 a 4096 x 16 request becomes
        // 2048 x 16. Callers must read the size back from the record.
        texture = new DeviceTexture(std::min(width, g_MaxTextureSize), std::min(height, g_MaxTextureSize), mipLimit);
        // The product is formed in size_t because it can pass 32 bits: 16384 x 16384 pixels of 16
        // bytes take 4294967296 bytes.
        texture->pixels = static_cast<uint8_t*>(MemoryManager_Alloc(
            size_t(texture->width) * size_t(texture->height) * size_t(GR_Surface_Format_Size(format)), __FILE__, __LINE__, true));
    }
    texture->format = format;
    if (createFlags & TEXTURE_CREATE_MIPS) texture->flags |= DEVICE_TEXTURE_WANTS_MIPS;
    if (createFlags & TEXTURE_CREATE_KEEP) texture->flags |= DEVICE_TEXTURE_KEEP;
    return texture;
}

DeviceTexture* GR_D3D_Create_Texture_From_Pixels(const uint8_t* pixels, int32_t byteCount, int32_t width,
                                                 int32_t height, TextureInfo* info, int32_t format) {
    *info = {std::min(width, g_MaxTextureSize), std::min(height, g_MaxTextureSize), 8 * GR_Surface_Format_Size(format), 0, format};
    // The record may be smaller than the source after clamping; CopySurface is given the unclamped
    // size because that is the stride of the source rows.
    DeviceTexture* texture = GR_D3D_Create_Empty_Texture(width, height, 0, 0, format);
    Graphics::CopySurface(texture, width, height, pixels, byteCount, format);
    return texture;
}

// The image is not copied, so its bytes must stay valid as long as the record does. Unless they
// are embedded or lie in the data file, GR_D3D_Delete_Texture frees them with MemoryManager_Free.
// Null is returned for fewer than 4 bytes, which could not hold the magic, and for an unrecognised
// kind.
DeviceTexture* GR_D3D_Create_Texture_From_Image(const uint8_t* image, int32_t size, TextureInfo* info, bool applyScale) {
    if (!image || size < 4) return nullptr;
    const uint32_t magic = LittleEndian_U32(image);
    if (magic == kRawMagic) {
        // A raw block whose pixels would run past its bytes is measured as nothing.
        const bool header = size >= int32_t(kRawHeaderBytes);
        const uint32_t width = header ? LittleEndian_U32(image + 4) : 0;
        const uint32_t height = header ? LittleEndian_U32(image + 8) : 0;
        const bool small = header && LittleEndian_U32(image + 12) == 1;
        // A 2 x 2 image of 4-byte pixels needs 16 + 16 = 32 bytes. The 64-bit sum cannot wrap for
        // sides up to INT32_MAX, and the next line rejects larger ones.
        const uint64_t needed = uint64_t(width) * height * (small ? 2 : 4) + kRawHeaderBytes;
        const bool fits = header && width <= uint32_t(INT32_MAX) && height <= uint32_t(INT32_MAX) && needed <= uint64_t(size);
        auto* texture = new DeviceTexture(fits ? int32_t(width) : 0, fits ? int32_t(height) : 0, 0);
        texture->format = small ? SURFACE_RGBA4 : SURFACE_RGBA8;
        texture->image = image;
        texture->imageSize = size;
        *info = {texture->width, texture->height, small ? 16 : 32, 0, texture->format};
        return texture;
    }
    if (!IsEncodedImage(magic)) return nullptr;
    // The 1 x 1 size stays when the probe fails. Otherwise the measured size replaces it, and
    // GR_D3D_Texture_Decode later insists that the decoded image matches.
    auto* texture = new DeviceTexture(1, 1, 0);
    texture->image = image;
    texture->imageSize = size;
    if (!applyScale) texture->flags |= DEVICE_TEXTURE_FULL_SIZE;
    int32_t width = 0, height = 0;
    if (Measure(image, size, magic, &width, &height)) {
        texture->width = width;
        texture->height = height;
        texture->format = SURFACE_RGBA8;
    } else {
        g_DebugConsole->Output("an error occured");
    }
    *info = {texture->width, texture->height, 32, 0, texture->format};
    return texture;
}

void GR_D3D_Delete_Texture(DeviceTexture* texture) {
    if (!texture) return;
    // No pending batch, stage or saved GPU state may keep pointing at the freed record; the batch
    // goes first, as drawing what it holds binds the texture again.
    GR_VertexBuilder_Forget_Texture(texture);
    GR_D3D_Unbind_Texture(texture);
    g_RenderStates.ForgetTexture(texture);
    // A surface still drawn into stays: freeing it would leave the target set pointing at nothing.
    if (texture != GR_Frame_Target() && GR_RenderTarget_Holds(texture)) {
        Error_Report("Cannot free this surface - call surface_reset_target before calling surface_free\n");
        // The record stays on the list with its pixels and device objects, so the call can be
        // repeated once the target is reset. The stages and saved states have already let go of
        // it.
        return;
    }
    GR_D3D_Evict_Texture(texture);
    if (texture->image && !EmbeddedImages_Contains(texture->image) && !TexturePages_InDataFile(texture->image))
        MemoryManager_Free(const_cast<uint8_t*>(texture->image));
    MemoryManager_Free(texture->pixels);
    // link addresses the pointer that leads to the current record, so removing the head needs no
    // special case.
    for (DeviceTexture** link = &s_records; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            break;
        }
    }
    delete texture;
}

namespace Graphics {

// Copies tightly packed source rows into the top left of the CPU block, clipping what does not
// fit, then refreshes the device texture if there is one. An empty source or texture counts as
// success; a format mismatch, a missing CPU block or too few bytes returns false with nothing
// written.
bool CopySurface(DeviceTexture* texture, int32_t sourceWidth, int32_t sourceHeight, const uint8_t* pixels, int32_t size,
                 int32_t format) {
    const int32_t width = texture->width, height = texture->height;
    if (width == 0 || height == 0 || sourceWidth <= 0 || sourceHeight <= 0) return true;
    if (format != texture->format || !texture->pixels) {
        g_DebugConsole->Output("Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return false;
    }
    const int32_t rows = std::min(sourceHeight, height), columns = std::min(sourceWidth, width);
    const size_t b = size_t(GR_Surface_Format_Size(format));
    // Whole source rows are counted even when columns are clipped: a 100 x 50 RGBA8 source going
    // into a 64 x 64 texture needs 50 x 4 x 100 = 20000 bytes.
    if (!pixels || size < 0 || uint64_t(rows) * b * uint64_t(sourceWidth) > uint64_t(size)) {
        g_DebugConsole->Output("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return false;
    }
    uint8_t* out = texture->pixels;
    for (int32_t r = 0; r < rows; ++r) {
        std::memcpy(out + size_t(r) * size_t(width) * b, pixels + size_t(r) * size_t(sourceWidth) * b, size_t(columns) * b);
        // Repeats the last source pixel once to the right, so filtering at the edge of the copied
        // area meets the same colour. With 100 columns going into 128, column 100 copies column 99
        // and columns 101 to 127 are left as they were.
        if (sourceWidth < width)
            std::memcpy(out + (size_t(r) * size_t(width) + size_t(sourceWidth)) * b,
                        pixels + (size_t(r) * size_t(sourceWidth) + size_t(sourceWidth) - 1) * b, b);
    }
    // The same one-pixel border below: the last copied row is repeated from the destination, then
    // its corner pixel is filled from the source.
    if (sourceHeight < height) {
        std::memcpy(out + size_t(sourceHeight) * size_t(width) * b, out + size_t(sourceHeight - 1) * size_t(width) * b,
                    size_t(columns) * b);
        if (sourceWidth < width)
            std::memcpy(out + (size_t(sourceHeight) * size_t(width) + size_t(sourceWidth)) * b,
                        pixels + (size_t(sourceHeight - 1) * size_t(sourceWidth) + size_t(sourceWidth) - 1) * b, b);
    }
    // Sends the whole full-size level, not just the copied part, so the pitch is the texture's row
    // length rather than the source's. A record without a device texture keeps the change in its
    // CPU block.
    if (texture->device && texture->device->texture && g_Display.context)
        g_Display.context->UpdateSubresource(texture->device->texture, 0, nullptr, out, platform::UINT(size_t(width) * b), 0);
    return true;
}

}  // namespace Graphics

// The pointer is borrowed from the record and must not be freed. The CPU block wins over the image
// bytes, and an encoded image gives null until it is decoded.
const uint8_t* GR_D3D_Texture_Upload_Pixels(const DeviceTexture* texture) {
    if (texture->pixels) return texture->pixels;
    // A raw image was measured at creation: its size is 0 x 0 unless the pixels fit its bytes.
    const bool raw = texture->image && texture->imageSize >= int32_t(kRawHeaderBytes) &&
                     LittleEndian_U32(texture->image) == kRawMagic;
    return raw && texture->width > 0 ? texture->image + kRawHeaderBytes : nullptr;
}

// True means there is nothing left to decode, not that pixels exist: a target or a raw image also
// returns true.
bool GR_D3D_Texture_Decode(DeviceTexture* texture) {
    if (texture->flags & DEVICE_TEXTURE_UNUSABLE) return false;
    if (texture->pixels || !texture->image || texture->imageSize < 4) return true;
    if (!IsEncodedImage(LittleEndian_U32(texture->image))) return true;
    int32_t width = 0, height = 0;
    uint8_t* pixels = Image_DecodeNow(texture->image, texture->imageSize, &width, &height, false);
    if (!pixels || width != texture->width || height != texture->height) {
        MemoryManager_Free(pixels);
        // The flag makes the failure permanent, so later calls return at once instead of decoding
        // the same bytes again.
        texture->flags |= DEVICE_TEXTURE_UNUSABLE;
        return false;
    }
    // The record now owns the block, and GR_D3D_Delete_Texture frees it. Having pixels also makes
    // further calls return early.
    texture->pixels = pixels;
    return true;
}
