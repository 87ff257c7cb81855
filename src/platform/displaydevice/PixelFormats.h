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

// Vertex attribute shape of an input element format; false for formats no input may use.
struct AttributeFormat {
    GLint components;
    GLenum type;
    bool normalised;
    bool integer;
};
bool AttributeFormat_Find(DXGI_FORMAT format, AttributeFormat* out);

}  // namespace platform
