#include "runtime/CodeLocalsTable.h"

#include "runtime/DataImage.h"
#include "runtime/MemoryManager.h"

CodeLocalsTable CodeLocals_Table = {};

namespace {
// An entry is at least its local count and its name offset; a local is a pair of words.
constexpr int64_t kEntryHeadSize = 8;
constexpr int64_t kLocalSize = 8;

template <typename T>
T* NewArray(int32_t count) {
    return static_cast<T*>(MemoryManager_Alloc(sizeof(T) * size_t(count), __FILE__, __LINE__, true));
}

// A copy of the name at offset; an offset of 0 names nothing. False when the name is outside.
bool CopyName(const DataImage& image, uint32_t offset, char** copy) {
    *copy = nullptr;
    if (offset == 0) return true;
    const char* text = image.Text(offset);
    if (!text) return false;
    *copy = MemoryManager_StrDup(text, __FILE__, __LINE__);
    return true;
}

// Reads one entry at *position, which moves past it; end is where the section stops.
bool LoadEntry(const DataImage& image, int64_t* position, int64_t end, CodeLocalsEntry* entry) {
    if (end - *position < kEntryHeadSize) return false;
    const int32_t localCount = image.S32(*position);
    const uint32_t nameOffset = image.U32(*position + 4);
    *position += kEntryHeadSize;
    if (localCount < 0 || localCount > (end - *position) / kLocalSize) return false;
    if (!CopyName(image, nameOffset, &entry->codeName)) return false;
    entry->localCount = localCount;
    entry->localNames = NewArray<char*>(localCount);
    for (int32_t i = 0; i < localCount; ++i, *position += kLocalSize) {
        if (!CopyName(image, image.U32(*position + 4), &entry->localNames[i])) return false;
    }
    return true;
}
}  // namespace

bool CodeLocals_Load(const DataImage& image, uint32_t offset, uint32_t length) {
    CodeLocals_Free();
    const int64_t end = int64_t(offset) + length;
    if (length < 4 || !image.Holds(offset, length)) return false;
    const int32_t count = image.S32(offset);
    int64_t position = int64_t(offset) + 4;
    if (count < 0 || count > (end - position) / kEntryHeadSize) return false;
    CodeLocals_Table.entries = NewArray<CodeLocalsEntry>(count);
    CodeLocals_Table.count = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!LoadEntry(image, &position, end, &CodeLocals_Table.entries[i])) {
            CodeLocals_Free();
            return false;
        }
    }
    return true;
}

void CodeLocals_Free() {
    CodeLocalsTable& table = CodeLocals_Table;
    for (int32_t i = 0; i < table.count; ++i) {
        CodeLocalsEntry& entry = table.entries[i];
        MemoryManager_Free(entry.codeName);
        for (int32_t j = 0; j < entry.localCount; ++j) MemoryManager_Free(entry.localNames[j]);
        MemoryManager_Free(entry.localNames);
    }
    MemoryManager_Free(table.entries);
    table = {};
}

