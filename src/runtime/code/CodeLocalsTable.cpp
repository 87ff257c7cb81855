#include "runtime/code/CodeLocalsTable.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/memory/MemoryManager.h"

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
bool CopyName(GameDataView& file, uint32_t offset, char** copy) {
    *copy = nullptr;
    if (offset == 0) return true;
    const char* text = file.String(offset);
    if (!text) return false;
    *copy = MemoryManager_StrDup(text, __FILE__, __LINE__);
    return true;
}

// Reads one entry at *position, which moves past it; end is where the section stops.
bool LoadEntry(GameDataView& file, int64_t* position, int64_t end, CodeLocalsEntry* entry) {
    if (end - *position < kEntryHeadSize) return false;
    const int32_t localCount = file.I32(*position);
    const uint32_t nameOffset = file.U32(*position + 4);
    *position += kEntryHeadSize;
    if (localCount < 0 || localCount > (end - *position) / kLocalSize) return false;
    if (!CopyName(file, nameOffset, &entry->codeName)) return false;
    entry->localCount = localCount;
    entry->localNames = NewArray<char*>(localCount);
    for (int32_t i = 0; i < localCount; ++i, *position += kLocalSize) {
        if (!CopyName(file, file.U32(*position + 4), &entry->localNames[i])) return false;
    }
    return true;
}

bool Refuse(GameDataView& file) {
    CodeLocals_Free();
    file.Fail();
    return false;
}
}  // namespace

bool CodeLocals_Load(GameDataView& file, uint32_t offset, uint32_t length) {
    CodeLocals_Free();
    if (length < 4 || !file.Require(offset, length)) return Refuse(file);
    const int64_t end = int64_t(offset) + length;
    int64_t position = int64_t(offset) + 4;
    const int32_t count = file.I32(offset);
    if (count < 0 || count > (end - position) / kEntryHeadSize) return Refuse(file);
    CodeLocals_Table.entries = NewArray<CodeLocalsEntry>(count);
    CodeLocals_Table.count = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!LoadEntry(file, &position, end, &CodeLocals_Table.entries[i])) return Refuse(file);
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
