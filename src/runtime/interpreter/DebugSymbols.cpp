#include "runtime/interpreter/DebugSymbols.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/interpreter/SourceLines.h"

DebugSymbolTable VM_DebugSymbols;

namespace {

// The u32 at the table's entry, or nothing when the table has no such entry.
bool TableEntry(GameDataView& file, uint32_t tableOffset, uint32_t count, uint32_t index, uint32_t* value) {
    if (index >= count) return false;
    *value = file.U32(tableOffset + uint64_t(index) * 4);
    return !file.Failed();
}

}  // namespace

const uint8_t* DebugInfo_GetCodeRecord(int32_t codeIndex) {
    const DebugSymbolTable& t = VM_DebugSymbols;
    if (!t.image) return nullptr;
    GameDataView file(t.image, t.size);
    uint32_t record = 0, offset = 0;
    if (codeIndex < 0 || !TableEntry(file, t.codeMapOffset, t.codeMapCount, uint32_t(codeIndex), &record) ||
        !TableEntry(file, t.recordsOffset, t.recordCount, record, &offset))
        return nullptr;
    if (!file.Contains(offset, 4)) return nullptr;
    const uint32_t words = file.U32(offset);
    return file.Contains(uint64_t(offset) + 4, uint64_t(words) * 4) ? t.image + offset : nullptr;
}

const char* DebugInfo_GetSourceText(int32_t codeIndex) {
    const DebugSymbolTable& t = VM_DebugSymbols;
    if (!t.image) return nullptr;
    GameDataView file(t.image, t.size);
    uint32_t offset = 0;
    if (codeIndex < 0 || !TableEntry(file, t.textsOffset, t.textCount, uint32_t(codeIndex), &offset) || offset == 0)
        return nullptr;
    if (!file.Contains(offset, 4)) return nullptr;
    const uint32_t length = file.U32(offset);
    // The text and its terminator must lie in the file, and the terminator must be where the
    // length says: readers walk the text up to it.
    if (!file.Contains(uint64_t(offset) + 4, uint64_t(length) + 1) || t.image[uint64_t(offset) + 4 + length] != 0)
        return nullptr;
    return reinterpret_cast<const char*>(t.image + offset + 4);
}

void DebugSymbols_Clear() {
    SourceLines_Forget();
    VM_DebugSymbols = DebugSymbolTable();
}
