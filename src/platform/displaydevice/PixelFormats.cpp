/*
 * Turns device formats into the GL terms for storing and moving their pixels, and into the shape
 * of vertex attributes. Textures go through one constant table, which also decides which formats
 * may be copied into each other; vertex inputs have a separate switch, so a format known to one
 * lookup may be refused by the other.
 */
#include "platform/displaydevice/PixelFormats.h"

#include "platform/displaydevice/DisplayDevice.h"

namespace platform {

namespace {

// B4G4R4A4 keeps blue in the low nibble and alpha in the high one: GL's reversed 4-4-4-4 in BGRA
// order is the same word. The swap chain's B8G8R8A8 is stored as RGBA8 and read back as BGRA.
constexpr PixelFormat kFormats[] = {
    {DXGI_FORMAT_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true, false},
    {DXGI_FORMAT_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, false},
    {DXGI_FORMAT_B4G4R4A4_UNORM, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, true, false},
    {DXGI_FORMAT_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, true, false},
    {DXGI_FORMAT_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, true, false},
    {DXGI_FORMAT_R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, true, false},
    {DXGI_FORMAT_R8G8_UNORM, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, true, false},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, true, false},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, true, false},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true},
};

}  // namespace

// The pointer is into the constant table, so it stays valid and is not the caller's to free.
const PixelFormat* PixelFormat_Find(DXGI_FORMAT format) {
    for (const PixelFormat& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

bool DisplayDevice_CopiesBetween(DXGI_FORMAT to, DXGI_FORMAT from) {
    const PixelFormat* t = PixelFormat_Find(to);
    const PixelFormat* f = PixelFormat_Find(from);
    // Equal storage is what counts, not equal formats: R8G8B8A8 and B8G8R8A8 are both GL_RGBA8 and
    // so copy between each other. Depth is refused even to its own format.
    return t && f && !t->depth && !f->depth && t->internal == f->internal;
}

bool AttributeFormat_Find(DXGI_FORMAT format, AttributeFormat* out) {
    switch (format) {
    case DXGI_FORMAT_R32_FLOAT: *out = {1, GL_FLOAT, false, false}; return true;
    case DXGI_FORMAT_R32G32_FLOAT: *out = {2, GL_FLOAT, false, false}; return true;
    case DXGI_FORMAT_R32G32B32_FLOAT: *out = {3, GL_FLOAT, false, false}; return true;
    case DXGI_FORMAT_R32G32B32A32_FLOAT: *out = {4, GL_FLOAT, false, false}; return true;
    // Same four bytes as the UINT case below, but normalised: a byte of 255 reaches the shader as
    // 1.0 here and as the integer 255 there.
    case DXGI_FORMAT_R8G8B8A8_UNORM: *out = {4, GL_UNSIGNED_BYTE, true, false}; return true;
    case DXGI_FORMAT_R8G8B8A8_UINT: *out = {4, GL_UNSIGNED_BYTE, false, true}; return true;
    // out is left untouched, so it means nothing after a false.
    default: return false;
    }
}

}  // namespace platform
