#pragma once

#include <cstdint>

// The runner's record of one device texture: its surface format and size, and the source of its
// pixels (a CPU copy, or the encoded image it was made from). Records are cheap and long-lived;
// the device objects that hold a record on the graphics card belong to the display device, which
// makes them on first use and may drop them at any time, so the record is the source of truth.
// This is the CPU side that the texture table needs; the display device adds residency, binding,
// upload and read-back. Main thread only.

// Surface format kinds, shared with surfaces and the texture table.
enum SurfaceFormat : int32_t {
    SURFACE_RGBA8 = 6,
    SURFACE_R16F = 9,
    SURFACE_R32F = 10,
    SURFACE_RGBA4 = 11,
    SURFACE_R8 = 12,
    SURFACE_RG8 = 13,
    SURFACE_RGBA16F = 14,
    SURFACE_RGBA32F = 15,
};

// Record flags.
inline constexpr uint32_t DEVICE_TEXTURE_FULL_SIZE = 0x2;     // the global texture scale is not applied
inline constexpr uint32_t DEVICE_TEXTURE_WANTS_MIPS = 0x10;
inline constexpr uint32_t DEVICE_TEXTURE_RESIDENT = 0x80;
inline constexpr uint32_t DEVICE_TEXTURE_KEEP = 0x100;        // spared by non-forced eviction sweeps
inline constexpr uint32_t DEVICE_TEXTURE_DEPTH = 0x200;       // a render target with a depth buffer
inline constexpr uint32_t DEVICE_TEXTURE_UNUSABLE = 0x400;    // undecodable or too large: never made resident

// Creation flags of GR_D3D_Create_Empty_Texture.
inline constexpr uint32_t TEXTURE_CREATE_TARGET = 0x2;
inline constexpr uint32_t TEXTURE_CREATE_DEPTH = 0x4;
inline constexpr uint32_t TEXTURE_CREATE_MIPS = 0x20;
inline constexpr uint32_t TEXTURE_CREATE_KEEP = 0x40;

struct DeviceTextureObjects;  // the display device's

struct DeviceTexture {
    int32_t format = 0;
    int32_t width = 0;   // as recorded at creation (for images, the image's own size)
    int32_t height = 0;
    int32_t mipLimit = 0;
    int32_t textureId = -1;  // the texture-table slot that owns the record
    uint32_t flags = 0;
    DeviceTextureObjects* device = nullptr;
    uint8_t* pixels = nullptr;  // CPU copy, width x height x pixel size; owned
    const uint8_t* image = nullptr;  // encoded image; owned unless in the game data or the built-in images
    int32_t imageSize = 0;
    DeviceTexture* next = nullptr;

    DeviceTexture(int32_t width, int32_t height, int32_t mipLimit);
};

// What creation reports to the texture table.
struct TextureInfo {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t reserved;
    int32_t format;
};

// Bytes per pixel of a surface format (1 for the compressed and unknown kinds).
int32_t GR_Surface_Format_Size(int32_t format);
// The script name of a surface format ("surface_rgba8unorm", ...; "surface_unknown" otherwise).
const char* GR_Surface_Format_Name(int32_t format);
// Whether the format can be drawn into and sampled; without a device, the fixed answer per kind.
bool GR_D3D_Is_Format_Supported(int32_t format);

// An empty record: a render target (creation flag 0x2) keeps its size; any other gets a cleared CPU
// copy with sides clamped to the largest texture. A side of 0 gives a bare 0 x 0 record.
DeviceTexture* GR_D3D_Create_Empty_Texture(int32_t width, int32_t height, int32_t mipLimit, uint32_t createFlags,
                                           int32_t format);
// A record filled from packed pixels of the format.
DeviceTexture* GR_D3D_Create_Texture_From_Pixels(const uint8_t* pixels, int32_t byteCount, int32_t width,
                                                 int32_t height, TextureInfo* info, int32_t format);
// A record for an encoded image ("RAW ", PNG, "qoif", "qoz2", GIF, JPEG), chosen by its first bytes
// and only measured here: decoding waits for first use. The record keeps the image bytes. A probe
// that fails prints "an error occured" and gives a 1 x 1 record of format 0; an unknown signature
// gives null.
DeviceTexture* GR_D3D_Create_Texture_From_Image(const uint8_t* image, int32_t size, TextureInfo* info, bool applyScale);
// The pixels a texture is uploaded from: its pixel block, else the pixels of the raw image it was
// made from; null when it has neither.
const uint8_t* GR_D3D_Texture_Upload_Pixels(const DeviceTexture* texture);
// Until background loading hands decoded pages over, an encoded image is decoded on its first use
// into the record's CPU copy, which then serves every later upload. False when it cannot be
// decoded to the size it was measured at, then and ever after.
bool GR_D3D_Texture_Decode(DeviceTexture* texture);
// Frees the record, its CPU copy, and its image unless the bytes belong to the game data or the
// built-in images.
void GR_D3D_Delete_Texture(DeviceTexture* texture);

// Copies packed pixels into the record's CPU copy, repeating the copy's last column and row past
// its edge so that filtering does not pull in stale pixels. False (with a console line) for another
// format or too little data.
namespace Graphics {
bool CopySurface(DeviceTexture* texture, int32_t sourceWidth, int32_t sourceHeight, const uint8_t* pixels, int32_t size,
                 int32_t format);
}

// The frame render target's pixels in a new block (the caller frees it) and its format; null while
// there is no display device to read from.
uint8_t* GR_D3D_Read_Render_Target_Pixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* format);
