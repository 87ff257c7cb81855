#include "data/structures/DSValueStream.h"

#include "data/structures/CStream.h"
#include "data/structures/DSArray.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Kinds whose payload is a plain number, so that a zero payload is a valid value of the kind.
bool HasPlainPayload(uint32_t kind) {
    switch (kind) {
    case VALUE_REAL:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

void WriteValue(CStream* stream, const RValue* value, int32_t depth) {
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_ARRAY && depth >= DS_MAX_ARRAY_DEPTH) kind = VALUE_UNDEFINED;
    stream->WriteInt32(int32_t(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        stream->WriteDouble(value->real);
        break;
    case VALUE_STRING:
        stream->WriteString(value->str ? value->str->text : nullptr);
        break;
    case VALUE_ARRAY: {
        const RefDynamicArrayOfRValue* array = value->array;
        const int32_t length = array ? array->length : 0;
        stream->WriteInt32(length);
        for (int32_t i = 0; i < length; ++i) WriteValue(stream, array->ItemAt(i), depth + 1);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        stream->WriteInt64(value->v64);
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        stream->WriteInt32(value->v32);
        break;
    default:
        g_DebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", int32_t(value->kind));
        break;
    }
}

class ValueReader {
public:
    ValueReader(CStream* stream, int32_t layout)
        : stream_(stream), layout_(layout), budget_(stream->Remaining() / DS_MinRecordSize(layout)) {}

    bool Read(RValue* value, int32_t depth) {
        Value_Free(value);
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
        if (layout_ == DS_LAYOUT_LEGACY) return ReadLegacy(value);
        const int32_t kind = stream_->ReadInt32();
        switch (kind) {
        case VALUE_REAL:
            Value_InitReal(value, stream_->ReadDouble());
            return true;
        case VALUE_STRING:
            return ReadString(value);
        case VALUE_ARRAY:
            if (layout_ == DS_LAYOUT_CURRENT) return ReadArray(value, depth, ReadCount(), true);
            return ReadRows(value, depth);
        default:
            break;
        }
        if (layout_ == DS_LAYOUT_OLD) {
            if (HasPlainPayload(uint32_t(kind))) value->kind = uint32_t(kind);
            return true;
        }
        switch (kind) {
        case VALUE_BOOL:
            value->real = stream_->ReadDouble();
            value->kind = VALUE_BOOL;
            break;
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            value->v64 = stream_->ReadInt64();
            value->kind = uint32_t(kind);
            break;
        case VALUE_UNDEFINED:
            break;
        case VALUE_INT32:
            value->v32 = stream_->ReadInt32();
            value->kind = VALUE_INT32;
            break;
        default:
            g_DebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", kind);
            break;
        }
        return true;
    }

private:
    // An element count, at most what the remaining bytes can hold; -1 for a negative one. Reads
    // past the data cost nothing, so the remaining bytes alone would back every level of nesting
    // again: every element promised in this read also takes its smallest record from one budget
    // set by the bytes there were at the start, which a text this system wrote never exceeds.
    int32_t Cap(int32_t count) {
        if (count < 0) return -1;
        const int64_t capped = std::min({int64_t(count), stream_->Remaining() / DS_MinRecordSize(layout_), budget_});
        budget_ -= capped;
        return int32_t(capped);
    }
    int32_t ReadCount() { return Cap(stream_->ReadInt32()); }

    bool ReadString(RValue* value) {
        char* text = stream_->ReadString();
        Value_InitString(value, text ? text : "");
        MemoryManager_Free(text);
        return !stream_->malformed;
    }

    bool ReadLegacy(RValue* value) {
        stream_->ReadInt32();
        stream_->ReadDouble();
        return ReadString(value);
    }

    // A new array of count elements, each a record of the layout (rows: each a row array).
    bool ReadArray(RValue* value, int32_t depth, int32_t count, bool elements) {
        if (count < 0 || depth >= DS_MAX_ARRAY_DEPTH) return false;
        RefDynamicArrayOfRValue* array = DS_NewArray(count);
        if (!array) return false;
        value->array = array;
        value->kind = VALUE_ARRAY;
        GC_PushOwner(array);
        bool ok = true;
        for (int32_t i = 0; ok && i < count; ++i) {
            ok = elements ? Read(array->ItemAt(i), depth + 1) : ReadArray(array->ItemAt(i), depth + 1, ReadCount(), true);
        }
        GC_PopOwners(1);
        return ok;
    }

    // The row and old layouts: n rows, each an int32 length and its values; in the row layout a
    // single row stands for a one-dimensional array.
    bool ReadRows(RValue* value, int32_t depth) {
        const int32_t rows = stream_->ReadInt32();
        if (layout_ == DS_LAYOUT_ROWS && rows == 1) return ReadArray(value, depth, ReadCount(), true);
        return ReadArray(value, depth, Cap(rows), false);
    }

    CStream* stream_;
    int32_t layout_;
    int64_t budget_;  // elements this read may still promise
};

}  // namespace

void DS_WriteValue(CStream* stream, const RValue* value) { WriteValue(stream, value, 0); }

bool DS_ReadValue(CStream* stream, RValue* value, int32_t layout) {
    ValueReader reader(stream, layout);
    if (reader.Read(value, 0)) return true;
    Value_Free(value);
    value->kind = VALUE_UNDEFINED;
    return false;
}

int32_t DS_MinRecordSize(int32_t layout) { return layout == DS_LAYOUT_LEGACY ? 16 : 4; }

char* DS_HexToText(const char** cursor) {
    const char* start = *cursor;
    const char* end = start;
    while (*end && *end != ':' && *end != ',') ++end;
    const size_t pairs = size_t(end - start) / 2;
    char* text = static_cast<char*>(MemoryManager_Alloc(pairs + 1, __FILE__, __LINE__, true));
    if (text) {
        for (size_t i = 0; i < pairs; ++i) text[i] = char(DS_HexDigit(start[2 * i]) << 4 | DS_HexDigit(start[2 * i + 1]));
    }
    *cursor = end;
    return text;
}
