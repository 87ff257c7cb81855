/*
 * Builds curve objects from the data file's curve chunk. AnimCurve_Load walks a table of record
 * positions and hands ReadCurve a separate cursor for each, so reading a record does not move the
 * table's own position. Inside a record one cursor is passed by reference down to the channels, so
 * the levels share its position and its failure. Objects are attached to their owner as they are
 * read, and the first damaged record ends the load.
 */
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/AnimCurveRead.h"
#include "layers/sequences/SequenceDataCursor.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// The four fields ahead of a channel's points: name, type, iterations and point count.
constexpr uint64_t kChannelHeader = 16;
// Six 4-byte floats, in the order ReadChannel takes them: 6 * 4 = 24.
constexpr uint64_t kPointSize = 24;

// A copy of the text at the cursor's string reference; false when it does not end in the file.
bool ReadName(SequenceDataCursor& cursor, char** name) {
    const char* text = cursor.String();
    if (cursor.Failed()) return false;
    *name = text ? MemoryManager_StrDup(text) : nullptr;
    return true;
}

template <typename T>
T** NewArray(int32_t count) {
    return count ? static_cast<T**>(MemoryManager_Alloc(sizeof(T*) * size_t(count), __FILE__, __LINE__, true)) : nullptr;
}

CAnimCurveChannel* ReadChannel(SequenceDataCursor& cursor) {
    auto* channel = new CAnimCurveChannel();
    // An unreadable name still yields a channel, without points; the caller stores it and then
    // stops on the cursor's failure.
    if (!ReadName(cursor, &channel->name)) return channel;
    channel->type = cursor.I32();
    channel->iterations = cursor.I32();
    const int32_t pointCount = cursor.Count(kPointSize);
    channel->points = NewArray<CCurvePoint>(pointCount);
    channel->MarkChanged();
    for (int32_t i = 0; i < pointCount; ++i) {
        auto* point = new CCurvePoint();
        point->posx = cursor.F32();
        point->value = cursor.F32();
        point->inHandleX = cursor.F32();
        point->inHandleY = cursor.F32();
        point->outHandleX = cursor.F32();
        point->outHandleY = cursor.F32();
        point->MarkChanged();
        // The count rises only as a slot is filled, so a walk bounded by it, such as Mark, meets
        // no unfilled slot.
        channel->points[channel->pointCount++] = point;
        GC_WriteBarrier(channel, point);
    }
    return channel;
}

// A curve record of "ACRV": name, an unread word, then the channels.
bool ReadCurve(SequenceDataCursor cursor) {
    CAnimCurve* curve = g_AnimCurveManager.CreateCurve();
    if (!ReadName(cursor, &curve->name)) return false;
    cursor.U32();
    if (!AnimCurve_ReadChannels(cursor, curve)) return false;
    curve->fromData = 1;
    return true;
}

}  // namespace

bool AnimCurve_ReadChannels(SequenceDataCursor& cursor, CAnimCurve* curve) {
    const int32_t channelCount = cursor.Count(kChannelHeader);
    if (cursor.Failed()) return false;
    curve->channels = NewArray<CAnimCurveChannel>(channelCount);
    curve->MarkChanged();
    for (int32_t i = 0; i < channelCount && !cursor.Failed(); ++i) {
        CAnimCurveChannel* channel = ReadChannel(cursor);
        curve->channels[curve->channelCount++] = channel;
        GC_WriteBarrier(curve, channel);
    }
    return !cursor.Failed();
}

bool AnimCurve_Load(GameDataChunk& chunk) {
    SequenceDataCursor table = SequenceDataCursor::InChunk(chunk, chunk.offset);
    table.U32();
    const int32_t count = table.Count(4);
    for (int32_t i = 0; i < count && !table.Failed(); ++i) {
        const uint32_t record = table.U32();
        // Records lie inside the chunk.
        if (!ReadCurve(SequenceDataCursor::InChunk(chunk, record))) {
            g_DebugConsole->Output("Animation curve %d (record at %u) is damaged\n", i, record);
            return false;
        }
    }
    if (table.Failed()) return false;
    // Set only once the whole table has been read; a damaged record returns before this and leaves
    // the earlier count.
    g_AnimCurveManager.fromDataCount = count;
    return true;
}
