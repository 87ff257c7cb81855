#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>
#include <vector>

// Vertex layouts that scripts declare element by element. A format's id is 0x1000000 + the number
// of formats ended before it, so ids are never reused; the table owns every format. Main thread only.

enum VertexElementType : int32_t {
    VERTEX_TYPE_FLOAT1 = 1, VERTEX_TYPE_FLOAT2, VERTEX_TYPE_FLOAT3, VERTEX_TYPE_FLOAT4, VERTEX_TYPE_COLOUR,
    VERTEX_TYPE_UBYTE4,
};
enum VertexElementUsage : int32_t {
    VERTEX_USAGE_POSITION = 1, VERTEX_USAGE_COLOUR, VERTEX_USAGE_NORMAL, VERTEX_USAGE_TEXCOORD,
};
inline constexpr int32_t kVertexFormatMaxElements = 32;

struct VertexElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t bit;  // 1 << element index
};

// How the device reads one element: the semantic is the element's usage, named when a layout is made.
struct VertexInputElement {
    int32_t usage;
    uint32_t semanticIndex;  // earlier elements of the same usage
    platform::DXGI_FORMAT format;
    uint32_t offset;
};

struct VertexFormat {
    int32_t id = 0;
    int32_t count = 0;
    VertexElement elements[kVertexFormatMaxElements] = {};
    std::vector<VertexInputElement> inputElements;
    uint32_t elementMask = 0;
    int32_t stride = 0;
    uint32_t usageMask = 0;  // 1 << usage of every element: 2 position, 4 colour, 8 normal, 16 uv
};

// Bytes of an element type; 0 for a type outside 1..6.
constexpr int32_t VertexElement_Size(int32_t type) {
    switch (type) {
    case VERTEX_TYPE_FLOAT1: return 4;
    case VERTEX_TYPE_FLOAT2: return 8;
    case VERTEX_TYPE_FLOAT3: return 12;
    case VERTEX_TYPE_FLOAT4: return 16;
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4: return 4;
    default: return 0;
    }
}

// The format under construction, for the format builtins. Begin refuses while one is open; Add
// refuses without one or past 32 elements; End files it and gives its id.
enum class VertexFormatBuild { Ok, NotStarted, AlreadyStarted, TooManyElements };
VertexFormatBuild VertexFormat_Begin();
VertexFormatBuild VertexFormat_Add(int32_t type, int32_t usage);
VertexFormatBuild VertexFormat_End(int32_t* id);

// The format with that id, or null; the last one found is remembered.
VertexFormat* VertexFormat_Find(int32_t id);
// Flushes the batch (it may hold vertices in the format), then frees the format; an unknown id does nothing.
void VertexFormat_Delete(int32_t id);
// Flushes the batch and frees every format, the one under construction too.
void VertexFormat_FreeAll();

void GR_VertexFormat_Build_Elements(VertexFormat* format);
void GR_VertexFormat_Free_Elements(VertexFormat* format);
