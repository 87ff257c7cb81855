/*
 * Keeps the table of vertex buffers, takes each one from writing to drawing, and lends their bytes
 * to other code. VertexBuffer_Begin resets a buffer and attaches a format, writers then append to
 * its memory, and VertexBuffer_End turns the format being written into the format of the contents.
 * Freezing moves those bytes to a device buffer and frees the memory block. Submitting draws a
 * frozen buffer from the device and copies others into the vertex batch, in pieces when they are
 * too large. Buffers built from a byte buffer start out finished and skip the begin and end steps.
 */
#include "graphics/vertexbuffers/VertexBuffer.h"

#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferGraphics.h"
#include "data/buffers/IBuffer.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Slots; the capacity is the vector's size: 32 the first time, then doubling.
std::vector<VertexBuffer*> s_buffers;

// Blocks stay below 2 GiB so that every byte count fits the 32-bit fields and the device's sizes.
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

// Handles up to this value are texture indices; larger ones may be page-entry addresses.
constexpr int64_t kTextureIndexLimit = 16384;

// Takes the lowest empty slot, so indices of deleted buffers are given out again. With 32 slots
// all taken, the table grows to 64 and the buffer gets index 32.
int32_t TakeSlot(VertexBuffer* buffer) {
    auto empty = std::find(s_buffers.begin(), s_buffers.end(), nullptr);
    if (empty == s_buffers.end()) {
        const size_t first = s_buffers.size();
        s_buffers.resize(first == 0 ? 32 : first * 2, nullptr);
        // The resize invalidates iterators, so the position is rebuilt from the old size.
        empty = s_buffers.begin() + ptrdiff_t(first);
    }
    *empty = buffer;
    return int32_t(empty - s_buffers.begin());
}

// A size of 0 leaves data null, which happens for a copy of zero vertices.
VertexBuffer* NewBuffer(uint32_t bytes) {
    auto* buffer = new VertexBuffer;
    buffer->capacity = bytes;
    if (bytes > 0) buffer->data = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    return buffer;
}

// The device object is released before the record that points to it is deleted. Unfrozen buffers
// have no record and return at once.
void ReleaseDevice(VertexBuffer* buffer) {
    if (!buffer->deviceBuffer) return;
    platform::SafeRelease(buffer->deviceBuffer->buffer);
    delete buffer->deviceBuffer;
    buffer->deviceBuffer = nullptr;
}

// The slot still holds the old pointer afterwards, so callers must set it to null themselves.
void Destroy(VertexBuffer* buffer) {
    MemoryManager_Free(buffer->data);
    ReleaseDevice(buffer);
    delete buffer;
}

// Turns the script's texture argument into a device record. Null does not stop the submit: the
// vertices are then sent without a texture.
DeviceTexture* SubmitTexture(int64_t texture) {
    if (texture == -1) return nullptr;
    const int32_t index = int32_t(uint32_t(uint64_t(texture) & 0xffffffff));
    if (texture <= kTextureIndexLimit) {
        // Asking first means a texture that is not ready gives null here, instead of the fallback
        // GR_Texture_Get would borrow, while its load is requested.
        if (!GR_Texture_Request_Load(index, false, false, false, true)) return nullptr;
        const Texture* t = GR_Texture_Get(index, false, false, false, true);
        return t ? t->device : nullptr;
    }
    // A page entry only names its texture page, so the record comes from that page's index. No
    // request is made first, so the fallback can be returned here.
    const uint8_t* record = TexturePageEntry_FromHandle(texture);
    if (!record) return nullptr;
    const Texture* t = GR_Texture_Get(TexturePageEntry_Read(record).texturePage, false, false, false, true);
    return t ? t->device : nullptr;
}

// One batch allocation of `count` vertices from `first`; never copies past the allocation, and
// zeroes what the buffer's bytes do not cover.
void SendPiece(const VertexBuffer* buffer, const VertexFormat* format, int32_t primitive, DeviceTexture* texture,
               int32_t first, int32_t count) {
    const size_t stride = size_t(format->stride);
    const size_t start = size_t(first) * stride, bytes = size_t(count) * stride;
    // Clamped to 0 because the unsigned subtraction would wrap. With stride 24, first 100, count
    // 10 and length 2500, start is 2400, so 100 bytes are copied and the other 140 are zeroed.
    const size_t available = buffer->length > start ? buffer->length - start : 0;
    const size_t copied = std::min(bytes, available);
    uint8_t* out = GR_VertexBuilder_Alloc(primitive, texture, format->id, count);
    if (copied) std::memcpy(out, buffer->data + start, copied);
    if (copied < bytes) std::memset(out + copied, 0, bytes - copied);
}

// Installed as the hook by VertexBuffer_ConnectBuffers. It fails only when the index names no
// buffer; a buffer with no finished format still gives a view, with stride and vertex count 0.
bool ViewOf(int32_t index, VertexBufferView* view) {
    const VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer) return false;
    const VertexFormat* format = buffer->contentFormat == -1 ? nullptr : VertexFormat_Find(buffer->contentFormat);
    const int32_t stride = format ? format->stride : 0;
    // A buffer being rewritten in another format counts vertices the content's stride does not
    // cover; only whole vertices inside the block are lent.
    const int32_t whole = stride > 0 ? int32_t(buffer->length / uint32_t(stride)) : 0;
    *view = {buffer->data, std::min(buffer->vertexCount, whole), stride, buffer->frozen != 0,
             buffer->contentFormat != -1, format != nullptr};
    return true;
}

// Makes a buffer that can be submitted at once, since contentFormat is set and writeFormat stays
// -1. The caller must still copy the bytes in.
int32_t CreateFinished(const VertexFormat* format, uint32_t bytes, uint32_t capacity, int32_t vertices) {
    VertexBuffer* buffer = NewBuffer(capacity);
    buffer->contentFormat = format->id;
    buffer->length = bytes;
    buffer->vertexCount = vertices;
    buffer->elementsPerVertex = uint32_t(format->count);
    return TakeSlot(buffer);
}

}  // namespace

// Rounds down to whole primitives: if the limits allow 1000 vertices, lines get 1000 and triangles
// 999. Strips and fans give 0 because their neighbouring primitives share vertices across any cut.
int32_t VertexBuffer_PieceSize(int32_t primitive, int32_t stride) {
    int32_t unit = 0;
    switch (primitive) {
    case PRIMITIVE_POINT_LIST: unit = 1; break;
    case PRIMITIVE_LINE_LIST: unit = 2; break;
    case PRIMITIVE_TRIANGLE_LIST: unit = 3; break;
    default: return 0;
    }
    if (stride <= 0) return 0;
    // A vertex wider than a whole batch cannot be sent in pieces either: 0.
    return std::min(GR_VertexBuilder_Max_Bytes() / stride, kVertexBatchMaxGrowth) / unit * unit;
}

int32_t VertexBuffer_Create(uint32_t bytes) {
    if (bytes > kMaxBytes) return -1;
    return TakeSlot(NewBuffer(std::max(bytes, kVertexBufferMinBytes)));
}

VertexBuffer* VertexBuffer_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_buffers.size() ? s_buffers[size_t(index)] : nullptr;
}

bool VertexBuffer_Delete(int32_t index) {
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer) return false;
    Destroy(buffer);
    s_buffers[size_t(index)] = nullptr;
    return true;
}

// The table keeps its size with every slot empty, so later buffers start again at index 0.
void VertexBuffer_DeleteAll() {
    for (VertexBuffer*& buffer : s_buffers) {
        if (buffer) Destroy(buffer);
        buffer = nullptr;
    }
}

// Only the pointer is cleared. writeFormat keeps the id, which lets the fast writers tell a
// deleted format from a buffer that was never begun.
void VertexBuffer_ForgetFormat(const VertexFormat* format) {
    for (VertexBuffer* buffer : s_buffers) {
        if (buffer && buffer->format == format) buffer->format = nullptr;
    }
}

bool VertexBuffer_Reserve(VertexBuffer* buffer, uint32_t stride) {
    // The sum is taken in 64 bits so that it cannot wrap before the limit is checked.
    const uint64_t needed = uint64_t(buffer->length) + stride;
    if (buffer->capacity >= needed) return true;
    if (needed > kMaxBytes) return false;
    // With capacity 256, length 240 and stride 24, 264 bytes are needed and the block grows to 256
    // + 128 + 24 = 408. Growing may move the block, so pointers into data must be fetched again
    // afterwards.
    const uint64_t grown = std::min<uint64_t>(uint64_t(buffer->capacity) + buffer->capacity / 2 + stride, kMaxBytes);
    buffer->data = static_cast<uint8_t*>(MemoryManager_Realloc(buffer->data, size_t(grown), __FILE__, __LINE__));
    buffer->capacity = uint32_t(grown);
    return true;
}

// Restarts the contents but keeps the block and its capacity. contentFormat is left alone until
// the end call, so it can differ from the format being written.
VertexBufferResult VertexBuffer_Begin(int32_t index, int32_t formatId) {
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer || buffer->frozen) return VertexBufferResult::NoBuffer;
    VertexFormat* format = VertexFormat_Find(formatId);
    if (!format) return VertexBufferResult::NoFormat;
    buffer->writtenMask = 0;
    buffer->writeFormat = format->id;
    buffer->reserved = 0;
    buffer->length = 0;
    buffer->vertexCount = 0;
    buffer->elementCounter = 0;
    buffer->elementsPerVertex = uint32_t(format->count);
    buffer->format = format;
    return VertexBufferResult::Ok;
}

// Publishes the written format as the one that submit, freeze and the view read. Clearing
// writeFormat and format shuts out both kinds of writer until the next begin.
VertexBufferResult VertexBuffer_End(int32_t index) {
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer || buffer->frozen) return VertexBufferResult::NoBuffer;
    if (buffer->writtenMask != 0) return VertexBufferResult::VertexUnfinished;
    buffer->contentFormat = buffer->writeFormat;
    buffer->writeFormat = -1;
    buffer->writtenMask = 0;
    buffer->format = nullptr;
    return VertexBufferResult::Ok;
}

// The memory block is freed only after the device buffer has been filled. When the device refuses,
// the bytes stay and frozen remains 0, so the buffer can still be submitted from memory.
int32_t VertexBuffer_Freeze(VertexBuffer* buffer) {
    auto* device = new DeviceVertexBuffer;
    if (!GR_DeviceVertexBuffer_Create(device, buffer->contentFormat, buffer->vertexCount, 0)) {
        platform::SafeRelease(device->buffer);
        delete device;
        buffer->deviceBuffer = nullptr;
        return -1;
    }
    GR_DeviceVertexBuffer_Update(device, buffer->data, int32_t(buffer->length));
    buffer->deviceBuffer = device;
    buffer->frozen = 1;
    MemoryManager_Free(buffer->data);
    buffer->data = nullptr;
    return 0;
}

void VertexBuffer_Submit(VertexBuffer* buffer, int32_t primitive, int64_t texture) {
    DeviceTexture* device = SubmitTexture(texture);
    if (buffer->frozen) {
        GR_VertexBuilder_Submit_Buffer(primitive, buffer->vertexCount, 0, buffer->contentFormat, device,
                                       buffer->deviceBuffer);
        return;
    }
    // Looked up by id on each submit, because the format may have been deleted since the buffer
    // was finished.
    const VertexFormat* format = VertexFormat_Find(buffer->contentFormat);
    if (!format) {
        Error_Report("vertex_submit: vertex format invalid");
        return;
    }
    if (!g_ShaderState.current && !GR_VertexFormat_Has_Position_Colour(format->usageMask)) {
        Error_Report("vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
                     "position and colour)");
        return;
    }
    const int32_t count = buffer->vertexCount;
    if (count <= 0 || format->stride <= 0) return;
    // The product is 64-bit to avoid overflow. Strips and fans have to fit here, as the piece size
    // for them is 0.
    if (int64_t(count) * format->stride < GR_VertexBuilder_Max_Bytes() && count < kVertexBatchMaxGrowth) {
        SendPiece(buffer, format, primitive, device, 0, count);
        return;
    }
    const int32_t piece = VertexBuffer_PieceSize(primitive, format->stride);
    if (piece <= 0) {
        g_DebugConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    // With 2400 triangle vertices and pieces of 999, this sends 999, 999 and 402.
    for (int32_t first = 0; first < count; first += piece)
        SendPiece(buffer, format, primitive, device, first, std::min(piece, count - first));
}

// Leftover bytes are kept but not counted as a vertex: 100 used bytes at stride 24 give length 100
// and 4 vertices, in a block of 256.
int32_t VertexBuffer_CreateFromBuffer(const IBuffer* source, const VertexFormat* format) {
    const uint32_t used = uint32_t(std::max(source->usedSize, 0));
    const int32_t index = CreateFinished(format, used, std::max(used, kVertexBufferMinBytes),
                                         format->stride > 0 ? int32_t(used / uint32_t(format->stride)) : 0);
    if (used > 0) std::memcpy(VertexBuffer_Get(index)->data, source->data, used);
    return index;
}

int32_t VertexBuffer_CreateFromBufferExt(const IBuffer* source, const VertexFormat* format, int32_t offset,
                                         int32_t count) {
    // Negative values are clamped before the conversion to unsigned, which would otherwise make
    // them huge. Six vertices at stride 24 give a block of exactly 144 bytes.
    const uint64_t bytes = uint64_t(std::max(format->stride, 0)) * uint64_t(std::max(count, 0));
    if (count < 0 || bytes > kMaxBytes) return -1;
    const int32_t index = CreateFinished(format, uint32_t(bytes), uint32_t(bytes), count);
    // With no source bytes the buffer is still made, with the requested vertex count.
    if (bytes > 0 && source->data && source->size > 0)
        Buffer_CopyMemoryToMemory(VertexBuffer_Get(index)->data, int(bytes), source->data, source->size, offset,
                                  int(bytes), 0, false, source->type == buffer_wrap);
    return index;
}

void Graphics_VertexBegin(int32_t index, int32_t format) {
    switch (VertexBuffer_Begin(index, format)) {
    case VertexBufferResult::NoBuffer: Error_Report("Illegal vertex buffer specified"); break;
    case VertexBufferResult::NoFormat: Error_Report("Illegal vertex format specified"); break;
    default: break;
    }
}

void Graphics_VertexEnd(int32_t index) {
    switch (VertexBuffer_End(index)) {
    case VertexBufferResult::NoBuffer: Error_Report("Illegal vertex buffer specified."); break;
    case VertexBufferResult::VertexUnfinished: Error_Report("Must finish writing vertex before end."); break;
    default: break;
    }
}

// Appends 8 bytes and counts one element, without checking that the format expects a position
// next.
void Graphics_VertexPosition(int32_t index, float x, float y) {
    VertexBuffer* buffer = VertexBuffer_Get(index);
    if (!buffer || !buffer->format) return;
    const float values[2] = {x, y};
    if (uint8_t* out = VertexBuffer_FastRoom(buffer, sizeof values)) {
        std::memcpy(out, values, sizeof values);
        VertexBuffer_FastCommit(buffer, sizeof values);
    }
}

void VertexBuffer_ConnectBuffers() { g_BufferGraphics.vertexBuffer = ViewOf; }
