#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

constexpr uint32_t kCurveHeader = 12;
constexpr uint32_t kChannelHeader = 16;
constexpr uint32_t kPointSize = 24;

// A copy of the name at a string reference of the file; false (the load failed) when the text
// does not end inside the file.
bool ReadName(GameDataView& file, uint32_t reference, char** name) {
    const char* text = file.String(reference);
    if (file.Failed()) return false;
    *name = text ? MemoryManager_StrDup(text) : nullptr;
    return true;
}

// A count of records of at least minimum bytes each that must fit in the bytes left; false (the
// load failed) for a negative count or one that cannot fit.
bool CheckCount(GameDataChunk& chunk, int32_t count, uint64_t at, uint64_t minimum) {
    if (count >= 0 && chunk.Has(at, uint64_t(count) * minimum)) return true;
    chunk.file->Fail();
    return false;
}

// Reads the channel record at `at` (relative to the chunk) into a new channel; `at` moves past it.
CAnimCurveChannel* ReadChannel(GameDataChunk& chunk, uint64_t& at) {
    GameDataView& file = *chunk.file;
    const uint32_t nameReference = chunk.U32(at);
    const int32_t type = chunk.I32(at + 4);
    const int32_t iterations = chunk.I32(at + 8);
    const int32_t pointCount = chunk.I32(at + 12);
    if (file.Failed() || !CheckCount(chunk, pointCount, at + kChannelHeader, kPointSize)) return nullptr;
    CAnimCurveChannel* channel = new CAnimCurveChannel();
    if (!ReadName(file, nameReference, &channel->name)) return channel;
    channel->type = type;
    channel->iterations = iterations;
    channel->points = pointCount ? static_cast<CCurvePoint**>(
                                       MemoryManager_Alloc(sizeof(CCurvePoint*) * size_t(pointCount), __FILE__, __LINE__, true))
                                 : nullptr;
    channel->MarkChanged();
    at += kChannelHeader;
    for (int32_t i = 0; i < pointCount; ++i, at += kPointSize) {
        CCurvePoint* point = new CCurvePoint();
        float fields[6];
        std::memcpy(fields, file.Image() + chunk.offset + at, sizeof(fields));
        point->posx = fields[0];
        point->value = fields[1];
        point->inHandleX = fields[2];
        point->inHandleY = fields[3];
        point->outHandleX = fields[4];
        point->outHandleY = fields[5];
        point->MarkChanged();
        channel->points[i] = point;
        channel->pointCount = i + 1;
        GC_WriteBarrier(channel, point);
    }
    return channel;
}

// The curve record at a file offset, which must lie inside the chunk.
bool ReadCurve(GameDataChunk& chunk, uint32_t record) {
    GameDataView& file = *chunk.file;
    if (record < chunk.offset || !chunk.Has(record - chunk.offset, kCurveHeader)) {
        g_DebugConsole->Output("Animation curve record at %u lies outside its chunk\n", record);
        file.Fail();
        return false;
    }
    uint64_t at = record - chunk.offset;
    const uint32_t nameReference = chunk.U32(at);
    const int32_t channelCount = chunk.I32(at + 8);
    at += kCurveHeader;
    if (!CheckCount(chunk, channelCount, at, kChannelHeader)) return false;
    CAnimCurve* curve = g_AnimCurveManager.CreateCurve();
    if (!curve || !ReadName(file, nameReference, &curve->name)) return false;
    curve->channels = channelCount ? static_cast<CAnimCurveChannel**>(MemoryManager_Alloc(
                                         sizeof(CAnimCurveChannel*) * size_t(channelCount), __FILE__, __LINE__, true))
                                   : nullptr;
    curve->MarkChanged();
    for (int32_t i = 0; i < channelCount; ++i) {
        CAnimCurveChannel* channel = ReadChannel(chunk, at);
        if (!channel) return false;
        curve->channels[i] = channel;
        curve->channelCount = i + 1;
        GC_WriteBarrier(curve, channel);
        if (file.Failed()) return false;
    }
    curve->fromData = 1;
    return true;
}

}  // namespace

bool AnimCurve_Load(GameDataChunk& chunk) {
    const int32_t count = chunk.I32(4);
    if (chunk.file->Failed() || !CheckCount(chunk, count, 8, 4)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadCurve(chunk, chunk.U32(8 + uint64_t(i) * 4))) return false;
    }
    g_AnimCurveManager.fromDataCount = count;
    return true;
}
