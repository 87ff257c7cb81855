#pragma once

#include "graphics/vertexbuffers/VertexFormat.h"

#include <cstdint>

class IBuffer;
struct DeviceVertexBuffer;

// Vertex buffers that scripts fill element by element and submit through the batch, or, once
// frozen, straight from a device buffer. A buffer's index is its slot in the table, which owns it.
// Main thread only.

struct VertexBuffer {
    uint8_t* data = nullptr;  // null once frozen
    uint32_t capacity = 0;    // bytes allocated for data
    uint32_t reserved = 0;
    uint32_t length = 0;            // write position in bytes
    uint32_t elementCounter = 0;    // elements of the current vertex written by the fast writers
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;       // element bits of the current vertex written by the checked writers
    int32_t vertexCount = 0;        // complete vertices
    int32_t reserved2 = 0;
    uint8_t frozen = 0;
    int32_t writeFormat = -1;    // format being written, -1 when not writing
    int32_t contentFormat = -1;  // format of the finished contents, -1 before the first end
    VertexFormat* format = nullptr;  // format being written, for the fast writers
    DeviceVertexBuffer* deviceBuffer = nullptr;  // frozen buffers only
};

// Bytes of a new buffer from vertex_create_buffer, and the least any new buffer gets.
inline constexpr uint32_t kVertexBufferDefaultBytes = 32768;
inline constexpr uint32_t kVertexBufferMinBytes = 256;

// A new buffer of `bytes` bytes (at least 256) in the lowest empty slot: its index; -1 past 2 GiB.
int32_t VertexBuffer_Create(uint32_t bytes);
// The buffer of a slot; null outside the table or for an empty slot.
VertexBuffer* VertexBuffer_Get(int32_t index);
// Frees everything of the buffer and empties its slot; false when the index names no buffer.
bool VertexBuffer_Delete(int32_t index);
// Deletes every buffer, device buffers included (graphics shutdown).
void VertexBuffer_DeleteAll();
// A format about to be freed: buffers being written in it stop using it, so the fast writers
// never reach a freed format.
void VertexBuffer_ForgetFormat(const VertexFormat* format);

// Makes room for one more vertex of `stride` bytes: grows by half plus a vertex. False (the block
// unchanged) when the buffer would pass 2 GiB.
bool VertexBuffer_Reserve(VertexBuffer* buffer, uint32_t stride);

// The fast writers' append to a buffer being written (its format set): room for an element of
// `size` bytes at the write position, or null when the buffer cannot grow; then the commit. Elements
// go down in call order whatever the format says, so one may be wider than a vertex.
inline uint8_t* VertexBuffer_FastRoom(VertexBuffer* buffer, uint32_t size) {
    const uint32_t stride = uint32_t(buffer->format->stride);
    const uint32_t room = stride > size ? stride : size;
    if (uint64_t(buffer->length) + room > buffer->capacity && !VertexBuffer_Reserve(buffer, room)) return nullptr;
    return buffer->data + buffer->length;
}
inline void VertexBuffer_FastCommit(VertexBuffer* buffer, uint32_t size) {
    buffer->length += size;
    if (++buffer->elementCounter >= buffer->elementsPerVertex) {
        ++buffer->vertexCount;
        buffer->elementCounter = 0;
    }
}

enum class VertexBufferResult { Ok, NoBuffer, NoFormat, VertexUnfinished };
// vertex_begin: an existing, unfrozen buffer and an existing format.
VertexBufferResult VertexBuffer_Begin(int32_t index, int32_t format);
// vertex_end: an existing, unfrozen buffer with no half-written vertex.
VertexBufferResult VertexBuffer_End(int32_t index);
// Moves the bytes into a static device buffer: 0, or -1 when the device refuses one.
int32_t VertexBuffer_Freeze(VertexBuffer* buffer);
// Vertices per piece when a buffer too large for one batch is sent in pieces: whole points, lines
// or triangles within the batch's byte and vertex limits. 0 for kinds that cannot be split.
int32_t VertexBuffer_PieceSize(int32_t primitive, int32_t stride);
// The submit after the argument checks: draws the buffer with the primitive and a texture index,
// page-entry handle or -1.
void VertexBuffer_Submit(VertexBuffer* buffer, int32_t primitive, int64_t texture);

// A finished buffer in the format holding the used bytes of a byte buffer: its index.
int32_t VertexBuffer_CreateFromBuffer(const IBuffer* source, const VertexFormat* format);
// A finished buffer of `count` vertices copied from `offset` of the byte buffer (wrapping for a
// wrap buffer, else clipped); bytes not copied stay zero. -1 for a negative count or a size past 2 GiB.
int32_t VertexBuffer_CreateFromBufferExt(const IBuffer* source, const VertexFormat* format, int32_t offset,
                                         int32_t count);

// Direct entries for compiled game code.
void Graphics_VertexBegin(int32_t index, int32_t format);
void Graphics_VertexEnd(int32_t index);
// The fast two-float writer whatever mode the builtins are in; silent for an index naming no
// buffer being written.
void Graphics_VertexPosition(int32_t index, float x, float y);

// Lends the buffers' bytes to the byte-buffer builtins.
void VertexBuffer_ConnectBuffers();
