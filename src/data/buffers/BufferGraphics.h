#pragma once

#include <cstdint>
#include <vector>

// What the graphics layer lends to buffers: the pixels of surfaces and the bytes of vertex
// buffers. The graphics layer fills these in once its device exists; until then every entry is
// null, and no surface and no vertex buffer exists.

struct SurfacePixelShape {
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;  // from the texture's format
};

// A vertex buffer as buffers see it.
struct VertexBufferView {
    const uint8_t* bytes;
    int32_t vertexCount;
    int32_t stride;          // the format's bytes per vertex
    bool frozen;             // its bytes live on the device only
    bool hasFormat;
    bool formatRegistered;   // the format is one of the registered vertex formats
};

struct BufferGraphicsServices {
    bool (*surfaceExists)(int32_t surface);
    // The shape of the surface's device texture; false when the surface has none.
    bool (*surfaceShape)(int32_t surface, SurfacePixelShape* shape);
    // Reads the whole device texture back, rows of width x bytes per pixel; false when the
    // surface has none.
    bool (*readSurface)(int32_t surface, std::vector<uint8_t>* pixels);
    // Replaces the whole device texture with rows of width x bytes per pixel.
    void (*writeSurface)(int32_t surface, const uint8_t* pixels);
    // False when the index names no vertex buffer.
    bool (*vertexBuffer)(int32_t index, VertexBufferView* view);
};

extern BufferGraphicsServices g_BufferGraphics;

inline bool BufferGraphics_SurfaceExists(int32_t surface) {
    return g_BufferGraphics.surfaceExists && g_BufferGraphics.surfaceExists(surface);
}

inline bool BufferGraphics_VertexBuffer(int32_t index, VertexBufferView* view) {
    return g_BufferGraphics.vertexBuffer && g_BufferGraphics.vertexBuffer(index, view);
}
