#include "graphics/batch/VertexBatch.h"

#include "debug/profiling/DebugTiming.h"
#include "graphics/batch/BuiltinPipelines.h"
#include "graphics/batch/HeldRuns.h"
#include "graphics/batch/VertexBatchCapture.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

struct VertexBatch {
    int32_t primitive = -1;
    DeviceTexture* texture = nullptr;
    int32_t format = 0;
    int32_t stride = 1;
    bool mustFlush = false;
    int32_t pending = 0;
    int32_t capacity = 0;
    uint8_t* buffer = nullptr;
    size_t bufferBytes = 0;
    DeviceVertexBuffer* ring = nullptr;
    DeviceVertexBuffer* current = nullptr;
    uint64_t frame = 0;
    int32_t drawsPerFrame = 0;
    const DeviceTexture* lastTexture = nullptr;  // of the last draw, for the overlay's swap count
};
VertexBatch s_batch;
HeldRuns s_held;
// Runs held at most before all are drawn: each new one is checked against those after its match.
constexpr size_t kMaxHeldRuns = 16;

// The overlay's counters of the frame: every draw, and every change of texture between draws.
void CountDraw(const DeviceTexture* texture) {
    ++DebugTiming_Counters.vertexBatches;
    if (texture != s_batch.lastTexture) ++DebugTiming_Counters.textureSwaps;
    s_batch.lastTexture = texture;
}
std::vector<CapturedBatch>* s_capture = nullptr;  // set by tests only

// Strips and fans are never extended by a later request.
bool NeverExtended(int32_t kind) {
    return kind == PRIMITIVE_LINE_STRIP || kind == PRIMITIVE_TRIANGLE_STRIP || kind == PRIMITIVE_TRIANGLE_FAN;
}

size_t NextPowerOfTwo(size_t bytes) {
    size_t size = 1;
    while (size < bytes) size <<= 1;
    return size;
}

// The ring entry that takes `bytes` at its write offset: the current one when they fit, else the
// next one not written this frame (so a discard never hits bytes still to be drawn), else a new one.
DeviceVertexBuffer* ChooseRingEntry(int32_t bytes, int32_t stride, int32_t format) {
    VertexBatch& b = s_batch;
    if (DeviceVertexBuffer* current = b.current) {
        const int32_t aligned = (current->used + stride - 1) / stride * stride;
        if (int64_t(aligned) + bytes <= current->size) {
            current->used = aligned;
            return current;
        }
        for (DeviceVertexBuffer* entry = current->next ? current->next : b.ring; entry != current;
             entry = entry->next ? entry->next : b.ring) {
            if (entry->size >= bytes && entry->lastUseFrame + 1 <= b.frame) {
                entry->used = 0;
                return entry;
            }
        }
    }
    auto* entry = new DeviceVertexBuffer;
    if (!GR_DeviceVertexBuffer_Create(entry, format, std::max(bytes, kVertexBatchMaxBytes) / stride,
                                      DEVICE_VERTEX_BUFFER_DYNAMIC)) {
        delete entry;
        return nullptr;
    }
    DeviceVertexBuffer** tail = &b.ring;
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
    return entry;
}

// Draws `pending` vertices of the kind, texture and format from `bytes`.
void Submit(int32_t kind, DeviceTexture* texture, int32_t format, const uint8_t* bytes, int32_t pending) {
    VertexBatch& b = s_batch;
    const int32_t stride = GR_VertexFormat_Stride(format);
    if (s_capture && pending > 0)
        s_capture->push_back({kind, texture, format, pending, {bytes, bytes + size_t(pending) * size_t(stride)}});
    const bool fan = kind == PRIMITIVE_TRIANGLE_FAN;
    // A fan of fewer than three vertices has no triangle.
    const int32_t count = fan ? std::max(pending - 2, 0) * 3 : pending;
    if (count <= 0 || !g_Display.device) return;
    const int32_t size = count * stride;
    DeviceVertexBuffer* entry = ChooseRingEntry(size, stride, format);
    if (!entry) return;
    b.current = entry;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const D3D11_MAP map = entry->used == 0 ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE;
    entry->lastUseFrame = b.frame;
    if (FAILED(g_Display.context->Map(entry->buffer, 0, map, 0, &mapped))) return;
    uint8_t* out = static_cast<uint8_t*>(mapped.pData) + entry->used;
    if (fan) {
        for (int32_t i = 1; i + 1 < pending; ++i) {
            std::memcpy(out, bytes, size_t(stride));
            std::memcpy(out + stride, bytes + size_t(i) * size_t(stride), 2 * size_t(stride));
            out += 3 * stride;
        }
    } else {
        std::memcpy(out, bytes, size_t(size));
    }
    g_Display.context->Unmap(entry->buffer, 0);
    GR_D3D_Set_Texture(g_ShaderState.baseTextureStage, texture);
    // A fan's vertices are not the list the device draws.
    GR_D3D_Draw(fan ? PRIMITIVE_TRIANGLE_LIST : kind, count, entry->used, format, entry->buffer, fan ? nullptr : bytes);
    entry->used += size;
    ++b.drawsPerFrame;
    CountDraw(texture);
}

// The pending vertices may wait among the held runs while a request of another texture or format
// starts a batch: both triangle lists the batch can place, through the built-in shaders, with no
// render state changed since.
bool MayHold(int32_t kind, DeviceTexture* texture, int32_t format) {
    const VertexBatch& b = s_batch;
    return b.pending > 0 && (texture != b.texture || format != b.format) && b.primitive == PRIMITIVE_TRIANGLE_LIST &&
           kind == PRIMITIVE_TRIANGLE_LIST && !b.mustFlush && g_RenderStates.anyDirty == 0 && !g_ShaderState.current &&
           HeldRuns_Placeable(b.format) && HeldRuns_Placeable(format) && s_held.Size() < kMaxHeldRuns;
}

void HoldPending() {
    VertexBatch& b = s_batch;
    s_held.Hold(b.texture, b.format, b.stride, b.buffer, b.pending);
    b.pending = 0;
}

void DrawHeld() {
    for (const HeldRuns::Run& run : s_held)
        Submit(PRIMITIVE_TRIANGLE_LIST, run.texture, run.format, run.bytes.data(), run.count);
    s_held.Clear();
}

}  // namespace

int32_t GR_VertexFormat_Stride(int32_t format) {
    if (format & VERTEX_FORMAT_CUSTOM) {
        // A format without elements is one byte wide here, so that no count divides by zero.
        if (const VertexFormat* custom = VertexFormat_Find(format)) return std::max(custom->stride, 1);
        g_DebugConsole->Output("Invalid vertex format: 0x%x\n", uint32_t(format));
        return 1;
    }
    return std::max(format, 1);
}

uint8_t* GR_VertexBuilder_Alloc(int32_t kind, DeviceTexture* texture, int32_t format, int32_t count) {
    VertexBatch& b = s_batch;
    count = std::max(count, 0);
    int32_t extra;
    if (texture == b.texture && kind == b.primitive && format == b.format && g_RenderStates.anyDirty == 0 &&
        !b.mustFlush && int64_t(b.pending) + count <= b.capacity) {
        extra = b.pending;
    } else {
        const int32_t previous = b.pending;
        if (MayHold(kind, texture, format)) HoldPending();
        else GR_VertexBuilder_Flush();
        b.primitive = kind;
        b.texture = texture;
        b.format = format;
        b.stride = GR_VertexFormat_Stride(format);
        // The capacity follows the stride even when the buffer does not grow, so that a wider
        // format never writes past the buffer.
        b.capacity = int32_t(std::min<size_t>(b.bufferBytes / size_t(b.stride), INT32_MAX));
        b.mustFlush = NeverExtended(kind);
        extra = int64_t(previous) + count > b.capacity ? previous : 0;
        if (int64_t(extra) + count > kVertexBatchMaxGrowth) extra = 0;
    }
    const size_t needed = (size_t(extra) + size_t(count)) * size_t(b.stride);
    if (needed > b.bufferBytes) {
        b.bufferBytes = NextPowerOfTwo(needed);
        b.buffer = static_cast<uint8_t*>(MemoryManager_Realloc(b.buffer, b.bufferBytes, __FILE__, __LINE__));
        b.capacity = int32_t(std::min<size_t>(b.bufferBytes / size_t(b.stride), INT32_MAX));
    }
    uint8_t* out = b.buffer + size_t(b.pending) * size_t(b.stride);
    b.pending += count;
    return out;
}

void GR_VertexBuilder_Unalloc(int32_t count) { s_batch.pending = std::max(s_batch.pending - std::max(count, 0), 0); }

void GR_VertexBuilder_Flush() {
    VertexBatch& b = s_batch;
    // The last batch may still join a held run of its texture.
    if (!s_held.Empty() && b.primitive == PRIMITIVE_TRIANGLE_LIST) HoldPending();
    DrawHeld();
    if (b.primitive >= 0) {
        Submit(b.primitive, b.texture, b.format, b.buffer, b.pending);
        b.pending = 0;
        b.primitive = -1;
        b.mustFlush = true;
    }
    g_RenderStates.Flush();
}

void GR_VertexBuilder_Draw_Held() { DrawHeld(); }

void GR_VertexBuilder_Forget_Texture(const DeviceTexture* texture) {
    if (!texture || (s_batch.texture != texture && !s_held.Holds(texture))) return;
    GR_VertexBuilder_Flush();
    s_batch.texture = nullptr;
}

void GR_VertexBuilder_Capture(std::vector<CapturedBatch>* into) {
    GR_VertexBuilder_Flush();
    s_capture = into;
}

void GR_VertexBuilder_End_Frame() {
    ++s_batch.frame;
    s_batch.primitive = -1;
    s_batch.pending = 0;
    s_batch.drawsPerFrame = 0;
    s_held.Clear();
}

void GR_VertexBuilder_Submit_Buffer(int32_t kind, int32_t count, int32_t offset, int32_t format, DeviceTexture* texture,
                                    DeviceVertexBuffer* buffer) {
    if (!buffer) return;
    GR_VertexBuilder_Flush();
    GR_D3D_Set_Texture(g_ShaderState.baseTextureStage, texture);
    GR_D3D_Draw(kind, count, offset, format, buffer->buffer);
    CountDraw(texture);
}

bool GR_DeviceVertexBuffer_Create(DeviceVertexBuffer* record, int32_t format, int32_t count, uint32_t usage) {
    record->format = format;
    record->stride = GR_VertexFormat_Stride(format);
    record->usage = usage;
    record->size = int32_t(std::min<int64_t>(int64_t(std::max(count, 0)) * record->stride, INT32_MAX));
    if (!g_Display.device || record->size <= 0) return false;
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = UINT(record->size);
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    if (usage & DEVICE_VERTEX_BUFFER_DYNAMIC) {
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    } else {
        desc.Usage = D3D11_USAGE_DEFAULT;
    }
    const HRESULT hr = g_Display.device->CreateBuffer(&desc, nullptr, &record->buffer);
    GR_D3D_CHECK(hr, "GR_D3D_Device->CreateBuffer");
    return SUCCEEDED(hr);
}

void GR_DeviceVertexBuffer_Update(DeviceVertexBuffer* record, const void* data, int32_t bytes) {
    if (!record->buffer || !g_Display.context || bytes <= 0) return;
    const D3D11_BOX box{0, 0, 0, UINT(std::min(bytes, record->size)), 1, 1};
    g_Display.context->UpdateSubresource(record->buffer, 0, &box, data, 0, 0);
}

void GR_D3D_Release_Builtin_Shaders() {
    VertexBatch& b = s_batch;
    while (DeviceVertexBuffer* entry = b.ring) {
        b.ring = entry->next;
        SafeRelease(entry->buffer);
        delete entry;
    }
    b.current = nullptr;
    BuiltinPipelines_Release();
}

VertexBatchStats GR_VertexBuilder_Stats() {
    const VertexBatch& b = s_batch;
    int32_t entries = 0;
    for (const DeviceVertexBuffer* entry = b.ring; entry; entry = entry->next) ++entries;
    return {b.frame, b.drawsPerFrame, GR_D3D_Clear_Count(), entries, b.capacity, int32_t(b.bufferBytes)};
}
