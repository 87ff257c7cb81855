#include "runtime/ReferenceChains.h"

#include "runtime/BuiltinFunctionTable.h"
#include "runtime/CodeLocalsTable.h"
#include "runtime/DataImage.h"
#include "runtime/ErrorReport.h"
#include "runtime/VariableNames.h"

namespace {
// Shorter variable chunks hold no usable table.
constexpr uint32_t kVariableChunkMinimum = 32;
constexpr int64_t kVariableHeadSize = 12;
constexpr int64_t kVariableRecordSize = 20;
constexpr int64_t kLegacyRecordSize = 12;
constexpr int64_t kFunctionRecordSize = 12;
// A variable reference keeps the top 5 bits of its word; the id goes into the rest.
constexpr uint32_t kVariableIdMask = 0x07FFFFFFu;

// Low `bits` of the word, read as a signed number.
int64_t SignedLowBits(uint32_t word, int bits) {
    if (bits == 32) return int32_t(word);
    const uint32_t field = word & ((1u << bits) - 1);
    const uint32_t sign = 1u << (bits - 1);
    return int64_t(field ^ sign) - int64_t(sign);
}

// How one kind of reference stores its id and finds the next reference.
struct ChainRule {
    int64_t wordOffset;    // of the word from the instruction's address
    int distanceBits;      // 32: the whole word is the distance
    bool keepsHighBits;    // the id replaces only the low 27 bits
};

// Writes the id into each of the chain's occurrences. More occurrences than the image has words
// cannot be real, so such a count is refused before anything loops over it.
bool PatchChain(DataImage& image, int64_t address, int64_t occurrences, int32_t id, const ChainRule& rule) {
    if (occurrences < 0 || occurrences > int64_t(image.size / 4)) return false;
    for (int64_t i = 0; i < occurrences; ++i) {
        if (!image.Holds(address + rule.wordOffset, 4)) return false;
        const uint32_t word = image.U32(address + rule.wordOffset);
        const uint32_t patched = rule.keepsHighBits ? (word & ~kVariableIdMask) | (uint32_t(id) & kVariableIdMask)
                                                    : uint32_t(id);
        image.WriteU32(address + rule.wordOffset, patched);
        address += SignedLowBits(word, rule.distanceBits);
    }
    return true;
}

ChunkResolution Corrupt(const char* table) {
    Error_Report("Error on load\nCorrupt %s table in data file\n", table);
    return ChunkResolution::Failed;
}

// One variable record: its name resolved and its chain patched.
ChunkResolution ResolveVariable(DataImage& image, uint32_t nameOffset, int64_t occurrences, int64_t first,
                                bool version15) {
    const char* name = image.Text(nameOffset);
    if (!name) return Corrupt("variable");
    const int32_t id = version15 ? Variable_FindOrAddOnLoad(name) : Variable_FindOrAddLegacy(name);
    if (id < 0) {
        Error_Report("Error on load\nUnable to find variable %s\n", name);
        return ChunkResolution::Failed;
    }
    const ChainRule rule{4, version15 ? 28 : 29, true};
    return PatchChain(image, first, occurrences, id, rule) ? ChunkResolution::Resolved : Corrupt("variable");
}

ChunkResolution ResolveCurrentVariables(DataImage& image, int64_t position, int64_t end) {
    const int32_t globalCount = image.S32(position);
    int32_t instanceCount = image.S32(position + 4);
    const int32_t maxLocalCount = image.S32(position + 8);
    if (globalCount < 0 || instanceCount < 0 || maxLocalCount < 0) return Corrupt("variable");
    if (instanceCount == 0) instanceCount = 2;
    Variable_SetCounts(globalCount, instanceCount, maxLocalCount);
    position += kVariableHeadSize;
    // The lists grow as names come; the room made first is a hint, never more than the records.
    const auto records = int32_t((end - position + kVariableRecordSize - 1) / kVariableRecordSize);
    Variable_InitNameTables(globalCount < records ? globalCount : records, records);
    for (; end - position >= kVariableRecordSize; position += kVariableRecordSize) {
        const uint32_t nameOffset = image.U32(position);
        if (nameOffset == 0) break;
        const ChunkResolution result =
            ResolveVariable(image, nameOffset, image.U32(position + 12), image.U32(position + 16), true);
        if (result != ChunkResolution::Resolved) return result;
    }
    return ChunkResolution::Resolved;
}

ChunkResolution ResolveLegacyVariables(DataImage& image, int64_t position, int64_t end) {
    for (; end - position >= kLegacyRecordSize; position += kLegacyRecordSize) {
        const ChunkResolution result =
            ResolveVariable(image, image.U32(position), image.S32(position + 4), image.S32(position + 8), false);
        if (result != ChunkResolution::Resolved) return result;
    }
    return ChunkResolution::Resolved;
}

ChunkResolution ResolveFunctions(DataImage& image, int64_t position, int64_t count, bool version15) {
    const ChainRule rule{version15 ? 0 : 4, 32, false};
    for (int64_t i = 0; i < count; ++i, position += kFunctionRecordSize) {
        const char* name = image.Text(image.U32(position));
        if (!name) return Corrupt("function");
        int32_t id;
        if (!Code_Function_IndexOf(name, &id)) {
            Error_Report("Error on load\nUnable to find function %s\n", name);
            return ChunkResolution::Failed;
        }
        if (!PatchChain(image, image.U32(position + 8), image.U32(position + 4), id, rule)) return Corrupt("function");
    }
    return ChunkResolution::Resolved;
}
}  // namespace

ChunkResolution Code_ResolveVariableChunk(DataImage& image, uint32_t offset, uint32_t length, bool version15) {
    Variable_SetCounts(0, 0, 0);
    Variable_SetLegacyLayout(!version15);
    if (length < kVariableChunkMinimum) {
        Variable_InitNameTables(0, 0);
        return ChunkResolution::Empty;
    }
    if (!image.Holds(offset, length)) return Corrupt("variable");
    const int64_t end = int64_t(offset) + length;
    return version15 ? ResolveCurrentVariables(image, offset, end) : ResolveLegacyVariables(image, offset, end);
}

ChunkResolution Code_ResolveFunctionChunk(DataImage& image, uint32_t offset, uint32_t length, bool version15) {
    if (!image.Holds(offset, length)) return Corrupt("function");
    const int64_t end = int64_t(offset) + length;
    if (!version15) return ResolveFunctions(image, offset, length / kFunctionRecordSize, false);
    const uint32_t count = length >= 4 ? image.U32(offset) : 0;
    if (length < 4 || count > (length - 4) / kFunctionRecordSize) return Corrupt("function");
    const ChunkResolution result = ResolveFunctions(image, int64_t(offset) + 4, count, true);
    if (result != ChunkResolution::Resolved) return result;
    // A chunk that ends with its function records lists no locals.
    const int64_t localsStart = int64_t(offset) + 4 + int64_t(count) * kFunctionRecordSize;
    if (localsStart == end) {
        CodeLocals_Free();
        return ChunkResolution::Resolved;
    }
    if (!CodeLocals_Load(image, uint32_t(localsStart), uint32_t(end - localsStart))) return Corrupt("code locals");
    return ChunkResolution::Resolved;
}
