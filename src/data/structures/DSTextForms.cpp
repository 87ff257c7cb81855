// The text forms of the six structures: the uppercase hexadecimal form of a little-endian stream
// that starts with a header number (hundreds: the structure, last digit: the layout), then the
// structure's fields and values. Save slots keep maps this way, so texts must read back exactly.
// Reads take every value off the text before they touch the structure, so that a refused text
// changes nothing; only a map is emptied first, whatever its text turns out to be.

#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/CStream.h"
#include "data/structures/DSValueStream.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int32_t kStackHeader = 100;
constexpr int32_t kQueueHeader = 200;
constexpr int32_t kListHeader = 300;
constexpr int32_t kMapHeader = 400;
constexpr int32_t kPriorityHeader = 500;
constexpr int32_t kGridHeader = 600;

// Starts a text: the header of the structure in the current layout.
void BeginWrite(CStream& stream, int32_t header) { stream.WriteInt32(header + DS_LAYOUT_CURRENT); }

void WriteValues(CStream& stream, const RValue* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(&stream, &values[i]);
}

// Fills the stream from the text and checks its header; answers the layout of its values, or -1
// when the header names another structure or no layout that reads back.
int32_t BeginRead(CStream& stream, const char* text, int32_t header, bool legacy) {
    stream.FromHexString(text);
    const int32_t found = stream.ReadInt32();
    if (found < header + DS_LAYOUT_OLD || found > header + DS_LAYOUT_CURRENT) return -1;
    return legacy ? DS_LAYOUT_LEGACY : found - header;
}

// A count field of records of `width` values each: -1 when negative, otherwise at most what the
// remaining bytes can hold.
int32_t ReadCount(CStream& stream, int32_t layout, int32_t width = 1) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) return -1;
    return int32_t(std::min<int64_t>(count, stream.Remaining() / (int64_t(DS_MinRecordSize(layout)) * width)));
}

// Values read off a text before any of them is stored.
class ValueRun {
public:
    ValueRun() = default;
    ~ValueRun() {
        for (int32_t i = 0; i < count_; ++i) Value_Free(&values_[i]);
        MemoryManager_Free(values_);
    }
    ValueRun(const ValueRun&) = delete;
    ValueRun& operator=(const ValueRun&) = delete;

    bool Read(CStream& stream, int32_t count, int32_t layout) {
        if (count > 0) {
            values_ = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
            if (!values_) return false;
        }
        for (; count_ < count; ++count_) {
            if (!DS_ReadValue(&stream, &values_[count_], layout)) {
                ++count_;
                return false;
            }
        }
        return true;
    }

    const RValue* operator[](int32_t i) const { return &values_[i]; }

    // Stores every value into the slots as the structure's stores do.
    void StoreInto(RValue* slots, DS_ProxyLink& proxy) const {
        for (int32_t i = 0; i < count_; ++i) proxy.Store(&slots[i], &values_[i]);
    }

private:
    RValue* values_ = nullptr;
    int32_t count_ = 0;
};

// The colon form of maps, read only: entries "flag:key:value" separated by ','. The flag's bit 0
// makes the key, bit 1 the value, a string of hexadecimal byte pairs; other fields are the bytes
// of a double, most significant first.
double ReadColonNumber(const char** cursor) {
    uint8_t bytes[8] = {};
    int32_t filled = 0;
    const char* p = *cursor;
    while (*p && *p != ':' && *p != ',') {
        if (!p[1] || p[1] == ':' || p[1] == ',') {
            ++p;  // a lone last digit has no byte
            break;
        }
        if (filled < 8) bytes[filled++] = uint8_t(DS_HexDigit(p[0]) << 4 | DS_HexDigit(p[1]));
        p += 2;
    }
    *cursor = p;
    uint64_t bits = 0;
    for (uint8_t byte : bytes) bits = bits << 8 | byte;
    return std::bit_cast<double>(bits);
}

void ReadColonField(const char** cursor, bool isString, RValue* field) {
    if (!isString) {
        Value_InitReal(field, ReadColonNumber(cursor));
        return;
    }
    char* text = DS_HexToText(cursor);
    field->flags = 0;
    Value_InitString(field, text ? text : "");
    MemoryManager_Free(text);
}

void ReadColonForm(CDS_Map* map, const char* text) {
    const char* p = text;
    while (*p) {
        const int flag = *p - '0';
        if (p[1] != ':') return;
        p += 2;
        RValue key;
        ReadColonField(&p, flag & 1, &key);
        if (*p != ':') {
            Value_Free(&key);
            return;
        }
        ++p;
        RValue value;
        ReadColonField(&p, flag & 2, &value);
        map->Append(&key, &value);
        Value_Free(&key);
        Value_Free(&value);
        if (*p) ++p;
    }
}

// Stacks and lists share one form: a count and that many values.
template <class Container>
char* WriteCountedValues(const Container& container, int32_t header) {
    CStream stream(0);
    BeginWrite(stream, header);
    stream.WriteInt32(container.count);
    WriteValues(stream, container.items, container.count);
    return stream.ToHexString();
}

template <class Container>
bool ReadCountedValues(Container& container, const char* text, bool legacy, int32_t header) {
    CStream stream(0);
    const int32_t layout = BeginRead(stream, text, header, legacy);
    const int32_t n = layout < 0 ? -1 : ReadCount(stream, layout);
    ValueRun run;
    if (n < 0 || !run.Read(stream, n, layout)) return false;
    container.Clear();
    // Slots past the old count hold nothing of their own, so the array can be cut to size.
    if (!DS_ResizeSlots(&container.items, &container.capacity, n)) return false;
    run.StoreInto(container.items, container.proxy);
    container.count = n;
    return true;
}

}  // namespace

char* CDS_Stack::WriteToString() const { return WriteCountedValues(*this, kStackHeader); }

bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
    return ReadCountedValues(*this, text, legacy, kStackHeader);
}

char* CDS_Queue::WriteToString() const {
    CStream stream(0);
    BeginWrite(stream, kQueueHeader);
    stream.WriteInt32(tail);
    stream.WriteInt32(head);
    stream.WriteInt32(capacity);
    WriteValues(stream, items, capacity);
    return stream.ToHexString();
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
    CStream stream(0);
    const int32_t layout = BeginRead(stream, text, kQueueHeader, legacy);
    if (layout < 0) return false;
    const int32_t newTail = stream.ReadInt32();
    const int32_t newHead = stream.ReadInt32();
    const int32_t slots = ReadCount(stream, layout);
    ValueRun run;
    if (newHead < 0 || newHead > newTail || newTail > slots || !run.Read(stream, slots, layout)) return false;
    Clear();
    if (!DS_ResizeSlots(&items, &capacity, slots)) return false;
    run.StoreInto(items, proxy);
    head = newHead;
    tail = newTail;
    return true;
}

char* CDS_List::WriteToString() const { return WriteCountedValues(*this, kListHeader); }

bool CDS_List::ReadFromString(const char* text, bool legacy) {
    return ReadCountedValues(*this, text, legacy, kListHeader);
}

char* CDS_Priority::WriteToString() const {
    CStream stream(0);
    BeginWrite(stream, kPriorityHeader);
    stream.WriteInt32(count);
    WriteValues(stream, priorities, count);
    WriteValues(stream, values, count);
    return stream.ToHexString();
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
    CStream stream(0);
    const int32_t layout = BeginRead(stream, text, kPriorityHeader, legacy);
    const int32_t n = layout < 0 ? -1 : ReadCount(stream, layout, 2);
    ValueRun readPriorities;
    ValueRun readValues;
    if (n < 0 || !readPriorities.Read(stream, n, layout) || !readValues.Read(stream, n, layout)) return false;
    Clear();
    if (!DS_ResizeSlots(&priorities, &priorityCapacity, n) || !DS_ResizeSlots(&values, &valueCapacity, n)) {
        Clear();
        return false;
    }
    readPriorities.StoreInto(priorities, proxy);
    readValues.StoreInto(values, proxy);
    count = n;
    return true;
}

char* CDS_Grid::WriteToString() const {
    CStream stream(0);
    BeginWrite(stream, kGridHeader);
    stream.WriteInt32(width);
    stream.WriteInt32(height);
    if (CellCount() > 0) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) DS_WriteValue(&stream, Cell(x, y));
        }
    }
    return stream.ToHexString();
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
    CStream stream(0);
    const int32_t layout = BeginRead(stream, text, kGridHeader, legacy);
    if (layout < 0) return false;
    const int32_t newWidth = stream.ReadInt32();
    const int32_t newHeight = stream.ReadInt32();
    // Cells are counted in 64 bits and must all be there: a grid cannot be cut to what remains.
    const int64_t cellCount = newWidth < 1 || newHeight < 1 ? 0 : int64_t(newWidth) * newHeight;
    if (!DS_GridSizeFits(newWidth, newHeight) || cellCount > stream.Remaining() / DS_MinRecordSize(layout)) return false;
    ValueRun run;
    if (!run.Read(stream, int32_t(cellCount), layout) || !SetSize(newWidth, newHeight)) return false;
    for (int32_t x = 0; cellCount && x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) proxy.Store(Cell(x, y), run[x * height + y]);
    }
    return true;
}

char* CDS_Map::WriteToString() const {
    CStream stream(0);
    BeginWrite(stream, kMapHeader);
    stream.WriteInt32(Size());
    ForEachEntry([&](const DS_MapEntry* entry) {
        DS_WriteValue(&stream, &entry->key);
        DS_WriteValue(&stream, &entry->value);
    });
    return stream.ToHexString();
}

bool CDS_Map::ReadFromString(const char* text) {
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    if (text[1] == ':') {
        ReadColonForm(this, text);
        return true;
    }
    CStream stream(0);
    const int32_t layout = BeginRead(stream, text, kMapHeader, false);
    const int32_t pairs = layout < 0 ? -1 : ReadCount(stream, layout, 2);
    ValueRun run;
    if (pairs < 0 || !run.Read(stream, pairs * 2, layout)) return false;
    for (int32_t i = 0; i < pairs; ++i) Add(run[2 * i], run[2 * i + 1]);
    return true;
}
