#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <epoxy/gl.h>

// How each device format is held and moved in GL.
namespace platform {

struct PixelFormat {
    DXGI_FORMAT format;
    GLenum internal;  // texture storage
    GLenum layout;    // client pixel layout for uploads and reads
    GLenum type;      // client component type
    UINT bytes;       // per pixel
    bool renderable;
    bool depth;
};

// Null for formats the device cannot create (compressed, unknown).
const PixelFormat* PixelFormat_Find(DXGI_FORMAT format);
// Whether the format holds four 8-bit normalised colour channels, in either order.
inline bool PixelFormat_IsColour8(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM;
}

// Vertex attribute shape of an input element format; false for formats no input may use.
struct AttributeFormat {
    GLint components;
    GLenum type;
    bool normalised;
    bool integer;
};
bool AttributeFormat_Find(DXGI_FORMAT format, AttributeFormat* out);

// Whether a texture's 8-bit colour is held blue first (see Device.cpp).
bool HeldBlueFirst(const D3D11_TEXTURE2D_DESC& desc);

}  // namespace platform
