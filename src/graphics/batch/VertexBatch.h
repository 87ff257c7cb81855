#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>

struct DeviceTexture;

// All drawing goes through one CPU-side vertex batch. A request for n vertices of a primitive kind,
// texture and format returns memory to write them into; consecutive requests with the same kind,
// texture and format and no render-state change between them become one draw, as do triangle lists
// of one texture drawn in turns with others where no draw between them shares a pixel (see
// HeldRuns.h). Batches reach the device through a ring of dynamic vertex buffers. Main thread only.

// Vertex formats; a built-in format's id is its stride. Custom formats have bit 24 set.
inline constexpr int32_t VERTEX_FORMAT_COLOUR = 16;    // position, colour
inline constexpr int32_t VERTEX_FORMAT_TEXTURED = 24;  // uv, colour, position
inline constexpr int32_t VERTEX_FORMAT_3D = 36;        // position, normal, colour, uv
inline constexpr int32_t VERTEX_FORMAT_CUSTOM = 0x1000000;

enum PrimitiveKind : int32_t {
    PRIMITIVE_POINT_LIST = 1,
    PRIMITIVE_LINE_LIST = 2,
    PRIMITIVE_LINE_STRIP = 3,
    PRIMITIVE_TRIANGLE_LIST = 4,
    PRIMITIVE_TRIANGLE_STRIP = 5,
    PRIMITIVE_TRIANGLE_FAN = 6,  // drawn as a list
};

// Vertices as the built-in formats lay them out; colours are 0xAABBGGRR.
struct VertexColour {
    float x, y, z;
    uint32_t colour;
};
struct VertexTextured {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(VertexColour) == VERTEX_FORMAT_COLOUR && sizeof(VertexTextured) == VERTEX_FORMAT_TEXTURED);

// One device vertex buffer: a ring entry of the batch, or the buffer of a frozen vertex buffer.
struct DeviceVertexBuffer {
    DeviceVertexBuffer* next = nullptr;  // the ring's link
    uint32_t usage = 0;                  // DEVICE_VERTEX_BUFFER_DYNAMIC: CPU-writable
    platform::ID3D11Buffer* buffer = nullptr;
    int32_t format = 0;
    int32_t stride = 0;
    int32_t used = 0;  // write offset in bytes (ring entries)
    int32_t size = 0;  // bytes
    uint64_t lastUseFrame = 0;
};
inline constexpr uint32_t DEVICE_VERTEX_BUFFER_DYNAMIC = 2;

// Bytes and vertices one submitted batch may hold.
inline constexpr int32_t kVertexBatchMaxBytes = 0x90000;
inline constexpr int32_t kVertexBatchMaxGrowth = 0x4000;

uint8_t* GR_VertexBuilder_Alloc(int32_t kind, DeviceTexture* texture, int32_t format, int32_t count);
// Takes back the last `count` vertices reserved.
void GR_VertexBuilder_Unalloc(int32_t count);
// Draws what is pending, then sends the render states changed since.
void GR_VertexBuilder_Flush();
// Draws the runs held back for later batches to join, before a change the device takes at once
// (viewport, scissor) that the batch pending still follows.
void GR_VertexBuilder_Draw_Held();
// A texture about to be destroyed: vertices pending with it are drawn first, then the batch no
// longer names it.
void GR_VertexBuilder_Forget_Texture(const DeviceTexture* texture);
void GR_VertexBuilder_End_Frame();
void GR_VertexBuilder_Submit_Buffer(int32_t kind, int32_t count, int32_t offset, int32_t format, DeviceTexture* texture,
                                    DeviceVertexBuffer* buffer);
inline int32_t GR_VertexBuilder_Max_Bytes() { return kVertexBatchMaxBytes; }
inline bool GR_VertexFormat_Has_Position_Colour(uint32_t usageMask) { return (usageMask & 6) == 6; }
inline bool GR_Primitive_Is_Not_Fan(int32_t kind) { return kind != PRIMITIVE_TRIANGLE_FAN; }

// Bytes per vertex of a format; a custom id that names no format logs and gives 1.
int32_t GR_VertexFormat_Stride(int32_t format);

bool GR_DeviceVertexBuffer_Create(DeviceVertexBuffer* record, int32_t format, int32_t count, uint32_t usage);
void GR_DeviceVertexBuffer_Update(DeviceVertexBuffer* record, const void* data, int32_t bytes);

// One device draw of `count` vertices at byte `offset` of `buffer`, with the pipeline of the format.
// `vertices`, when not null, is the CPU copy of those vertices: a draw through the built-in
// shaders then rasterises only where it can change pixels.
void GR_D3D_Draw(int32_t kind, int32_t count, int32_t offset, int32_t format, platform::ID3D11Buffer* buffer,
                 const uint8_t* vertices = nullptr);
void GR_D3D_Create_Builtin_Shaders();
// Also frees the ring: a recovered device starts with none.
void GR_D3D_Release_Builtin_Shaders();

// Clears the current render targets: flags bit 0 colour (0xAABBGGRR), bit 1 depth and stencil.
// Only the viewport's pixels change.
void GR_D3D_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags);
// Clears done since start-up.
int32_t GR_D3D_Clear_Count();

// What the batch did, for the debug overlay and tests.
struct VertexBatchStats {
    uint64_t frame;
    int32_t drawsPerFrame;
    int32_t clears;
    int32_t ringEntries;
    int32_t capacity;     // vertices that fit at the current stride
    int32_t bufferBytes;  // CPU buffer
};
VertexBatchStats GR_VertexBuilder_Stats();
