/*
 * Answers debugger requests for the contents of data structures, buffers and surfaces, and stores
 * one value into a structure. The senders read a count, then for each item look up the id and
 * write either a bounded part of the contents or an all-ones word in its place. The range helpers
 * decide how much is sent, so a large structure is fetched over several requests. Dumps and stores
 * number elements alike, so an index seen in a dump names the same element in a store as long as
 * the structure has not changed.
 */
#include "debug/link/DebugDumps.h"

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>

namespace {

// Elements sent per structure and request at most, cells of a whole-grid dump at most, and the
// bytes of a buffer page.
constexpr int32_t kRangeLimit = 50;
// A 20 by 20 grid still goes out whole; anything larger must be asked for column by column.
constexpr int64_t kWholeGridLimit = 400;
constexpr int64_t kBufferPage = 1024;

enum DsKind : uint32_t { DS_KIND_LIST = 0, DS_KIND_MAP = 1, DS_KIND_STACK = 2, DS_KIND_QUEUE = 3, DS_KIND_PRIORITY = 4, DS_KIND_GRID = 5 };

// Priorities are sent as doubles. A value that is not a number gives 0, and a 64-bit integer
// beyond 2^53 may be rounded.
double NumberOf(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return value->real;
    case VALUE_INT32: return double(value->v32);
    case VALUE_INT64: return double(value->v64);
    default: return 0;
    }
}

// Sends the full size before the count of this part, so the receiver can tell how much is left to
// ask for.
DebugRange WriteRange(DebugWriter& out, int32_t size, int32_t start) {
    const DebugRange range = Debug_RangeFor(size, start);
    out.U32(uint32_t(size));
    out.U32(uint32_t(range.count));
    return range;
}

// Entries are numbered in the map's own iteration order, which StoreInStructure uses too. The lock
// is held over the size and the walk, so that both describe the same state.
void WriteMap(DebugWriter& out, const CDS_Map* map, int32_t start) {
    DsMutexLock lock;
    const DebugRange range = WriteRange(out, map->Size(), start);
    int32_t index = 0, written = 0;
    map->ForEachEntry([&](const DS_MapEntry* entry) {
        // The walk is not cut short: entries before the range are counted and skipped, and those
        // after it are ignored. With start 50 and count 50, entries 50 to 99 are written.
        if (index++ < range.start || written >= range.count) return;
        Debug_WriteValue(out, &entry->key);
        Debug_WriteValue(out, &entry->value);
        ++written;
    });
    // The count is already in the reply at this point, so a walk that yields fewer entries can
    // only be reported.
    if (written < range.count)
        g_DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), range.start, range.count);
}

// For a grid, start names a column, and a negative start asks for the whole grid. Cells go out
// column by column, top to bottom. The width and height are sent even when no column follows, as
// for a whole grid over the limit.
void WriteGrid(DebugWriter& out, const CDS_Grid* grid, int32_t start) {
    const int32_t columns = Debug_GridColumns(grid->width, grid->height, start);
    const int32_t first = std::max(start, 0);
    out.U32(uint32_t(grid->width));
    out.U32(uint32_t(grid->height));
    out.U32(uint32_t(columns));
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < grid->height; ++y) Debug_WriteValue(out, grid->Cell(x, y));
}

// Writes the structure's elements; false when no structure has the id.
bool WriteStructure(DebugWriter& out, uint32_t kind, int32_t id, int32_t start) {
    switch (kind) {
    case DS_KIND_LIST:
        if (const CDS_List* list = DS_ListTable.Get(id)) {
            const DebugRange range = WriteRange(out, list->Size(), start);
            for (int32_t i = 0; i < range.count; ++i) Debug_WriteValue(out, list->GetItem(range.start + i));
            return true;
        }
        return false;
    case DS_KIND_MAP: {
        const CDS_Map* map = DS_GetMap(id);
        if (map) WriteMap(out, map, start);
        return map != nullptr;
    }
    case DS_KIND_STACK:
        if (const CDS_Stack* stack = DS_StackTable.Get(id)) {
            const DebugRange range = WriteRange(out, stack->Size(), start);
            // Numbered from the top of the stack: with 10 items, element 0 is items[9].
            for (int32_t i = 0; i < range.count; ++i) Debug_WriteValue(out, &stack->items[stack->Size() - 1 - range.start - i]);
            return true;
        }
        return false;
    case DS_KIND_QUEUE:
        if (const CDS_Queue* queue = DS_QueueTable.Get(id)) {
            const DebugRange range = WriteRange(out, queue->Size(), start);
            // Numbered from the head, so element 0 is the next one to leave the queue.
            for (int32_t i = 0; i < range.count; ++i) Debug_WriteValue(out, &queue->items[queue->head + range.start + i]);
            return true;
        }
        return false;
    case DS_KIND_PRIORITY:
        if (const CDS_Priority* priority = DS_PriorityTable.Get(id)) {
            const DebugRange range = WriteRange(out, priority->Size(), start);
            for (int32_t i = 0; i < range.count; ++i) {
                // Each element is a pair: the value first, then its priority as a double.
                Debug_WriteValue(out, &priority->values[range.start + i]);
                out.F64(NumberOf(&priority->priorities[range.start + i]));
            }
            return true;
        }
        return false;
    case DS_KIND_GRID:
        if (const CDS_Grid* grid = DS_GridTable.Get(id)) {
            WriteGrid(out, grid, start);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Stores the value into the element the request names; false when there is none.
bool StoreInStructure(uint32_t kind, int32_t id, uint32_t index, uint32_t row, const RValue* value) {
    // An index above INT32_MAX would turn negative as int32_t and pass the comparisons with the
    // size, so it is ruled out first.
    const bool inside = index <= uint32_t(INT32_MAX);
    const int32_t at = int32_t(index);
    switch (kind) {
    case DS_KIND_LIST:
        if (CDS_List* list = DS_ListTable.Get(id); list && inside && at < list->Size()) {
            list->proxy.Store(list->GetItem(at), value);
            return true;
        }
        return false;
    case DS_KIND_MAP: {
        // Held from the lookup to the store, so the entry found is still there when it is written.
        DsMutexLock lock;
        CDS_Map* map = DS_GetMap(id);
        if (!map || !inside || at >= map->Size()) return false;
        int32_t position = 0;
        bool stored = false;
        map->ForEachEntry([&](DS_MapEntry* entry) {
            // Walks to the entry by position, since a request names a map entry by its place in
            // the dump and not by its key. Only the value is replaced.
            if (position++ != at) return;
            map->proxy.Store(&entry->value, value);
            stored = true;
        });
        return stored;
    }
    case DS_KIND_STACK:
        if (CDS_Stack* stack = DS_StackTable.Get(id); stack && inside && at < stack->Size()) {
            // Mirrors the dump: index 0 replaces the top of the stack.
            stack->proxy.Store(&stack->items[stack->Size() - 1 - at], value);
            return true;
        }
        return false;
    case DS_KIND_QUEUE:
        if (CDS_Queue* queue = DS_QueueTable.Get(id); queue && inside && at < queue->Size()) {
            queue->proxy.Store(&queue->items[queue->head + at], value);
            return true;
        }
        return false;
    case DS_KIND_PRIORITY:
        if (CDS_Priority* priority = DS_PriorityTable.Get(id); priority && inside && at < priority->Size()) {
            priority->proxy.Store(&priority->values[at], value);
            return true;
        }
        return false;
    case DS_KIND_GRID:
        // The grid is the one kind that uses row. Both coordinates need the unsigned test before
        // Contains sees them as signed.
        if (CDS_Grid* grid = DS_GridTable.Get(id); grid && inside && row <= uint32_t(INT32_MAX) && grid->Contains(at, int32_t(row))) {
            grid->proxy.Store(grid->Cell(at, int32_t(row)), value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

// A negative start asks for everything, granted up to the limit: size 50 gives 50 elements, size
// 51 gives none. Otherwise the part runs from start: size 120 gives 50 elements from 0 and the
// last 20 from 100. A start past the end gives a count below zero, with which the callers' loops
// write nothing.
DebugRange Debug_RangeFor(int32_t size, int32_t start) {
    if (start < 0) return {0, size <= kRangeLimit ? size : 0};
    const int64_t left = int64_t(size) - int64_t(start);
    return {start, int32_t(std::clamp<int64_t>(left, INT32_MIN, kRangeLimit))};
}

// A start inside the grid gives that one column, whatever its height; a start at or past the width
// gives none.
int32_t Debug_GridColumns(int32_t width, int32_t height, int32_t start) {
    if (start >= width) return 0;
    if (start >= 0) return 1;
    // Multiplied in 64 bits, as the cell count of a large grid can overflow 32.
    return int64_t(width) * int64_t(height) <= kWholeGridLimit ? width : 0;
}

// A page past the end falls back to the last page that holds data. With size 2500 and kilobyte 9,
// the start becomes 2499 / 1024 * 1024 = 2048 and the count 452. An empty buffer gives start 0 and
// count 0.
DebugBufferPage Debug_BufferPage(int32_t size, uint32_t kilobyte) {
    const int64_t bytes = std::max(size, 0);
    int64_t start = int64_t(kilobyte) * kBufferPage;
    // Using bytes - 1 keeps a size that is an exact multiple from landing on an empty page: 2048
    // bytes give a last page at 1024, not at 2048.
    if (start >= bytes) start = bytes > 0 ? (bytes - 1) / kBufferPage * kBufferPage : 0;
    return {uint32_t(start), uint32_t(std::clamp<int64_t>(bytes - start, 0, kBufferPage))};
}

void Debug_SendDsContents(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(12);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint32_t kind = in.U32();
        const uint32_t id = in.U32();
        const int32_t start = in.S32();
        out.U32(kind);
        out.U32(id);
        // A negative start is echoed as 0, the element at which the dump then begins.
        out.U32(uint32_t(std::max(start, 0)));
        // Stands where a size or width would, for an id that is not found and for an unknown kind
        // alike.
        if (!WriteStructure(out, kind, int32_t(id), start)) out.U32(0xFFFFFFFFu);
    }
}

// The request names an element by kind, id, index and row, followed by a text or a double; the
// reply is 1 when it was stored and 0 when not. Row must be present for each kind, though only
// grids use it.
void Debug_SetDsValue(DebugReader& in, DebugWriter& out) {
    const uint32_t kind = in.U32();
    const uint32_t id = in.U32();
    const uint32_t index = in.U32();
    const uint32_t row = in.U32();
    const uint32_t isString = in.U32();
    RValue value{};
    if (isString == 1) {
        const std::string text = in.Blob();
        // Returns before anything is stored; the failed reader makes the caller refuse the
        // request.
        if (in.Failed()) return;
        Value_SetString(&value, text.c_str());
    } else {
        const double number = in.F64();
        if (in.Failed()) return;
        value.kind = VALUE_REAL;
        value.real = number;
    }
    out.U32(StoreInStructure(kind, int32_t(id), index, row, &value) ? 1 : 0);
    // Releases what the local value holds, whether or not the store succeeded.
    Value_Destroy(&value);
}

void Debug_SendBuffers(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(8);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const int32_t id = in.S32();
        const uint32_t kilobyte = in.U32();
        out.U32(uint32_t(id));
        const IBuffer* buffer = Buffer_Get(id);
        if (!buffer) {
            out.U32(0xFFFFFFFFu);
            continue;
        }
        out.U32(uint32_t(buffer->size));
        out.U32(uint32_t(buffer->type));
        out.U32(uint32_t(buffer->alignment));
        out.U32(uint32_t(buffer->position));
        // Pages cover the buffer's size, not its usedSize. The start sent back can differ from the
        // one requested, so the receiver must go by the reply.
        const DebugBufferPage page = Debug_BufferPage(buffer->size, kilobyte);
        out.U32(page.start);
        out.U32(page.count);
        if (page.count > 0) out.Raw(buffer->data + page.start, page.count);
    }
}

// An item names a texture directly or a surface whose texture is looked up. A failed item answers
// with a single -1 and no id, so the receiver matches answers to requests by their order.
void Debug_SendSurfaces(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(8);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const int32_t id = int32_t(in.U32());
        const bool isTexture = in.U32() != 0;
        const SurfaceRecord* surface = isTexture ? nullptr : GR_Surface_Get(id);
        const int32_t textureId = isTexture ? id : (surface ? surface->texture : -1);
        DeviceTexture* texture = textureId >= 0 ? GR_Texture_Get_Device_Texture(textureId) : nullptr;
        // The byte count below assumes four bytes per pixel, so other formats are turned away
        // here.
        if (!texture || texture->format != SURFACE_RGBA8 || texture->width <= 0 || texture->height <= 0) {
            out.S32(-1);
            continue;
        }
        // Drawing still waiting in the batch has to reach the device first, or the pixels read
        // back would lack it.
        GR_VertexBuilder_Flush();
        uint8_t* pixels = GR_D3D_Read_Texture_Pixels(texture, 0, 0, texture->width, texture->height);
        if (!pixels) {
            out.S32(-1);
            continue;
        }
        const uint32_t bytes = uint32_t(texture->width) * uint32_t(texture->height) * 4;
        out.S32(textureId);
        // The surface id, or -1 when the texture was asked for directly.
        out.S32(isTexture ? -1 : id);
        out.U32(uint32_t(texture->width));
        out.U32(uint32_t(texture->height));
        out.U32(bytes);
        out.Raw(pixels, bytes);
        // The pixel block belongs to this function once it is returned, and the writer is done
        // with it here.
        MemoryManager_Free(pixels);
    }
}
