#include "runtime/code/ReferenceChains.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeLocalsTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/code/VariableNames.h"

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

ChunkResolution Corrupt(GameDataView& file) {
    file.Fail();
    return ChunkResolution::Corrupt;
}

// How one kind of reference stores its id and finds the next reference.
struct ChainRule {
    int64_t wordOffset;  // of the word from the instruction's address
    int distanceBits;    // 32: the whole word is the distance
    bool keepsHighBits;  // the id replaces only the low 27 bits
};

int64_t ChainBudget(const GameDataView& file) { return int64_t(file.Size() / 4); }

// Writes the id into each of the chain's occurrences. Every occurrence is a distinct word of the
// file, so all the chains of a chunk together have at most as many occurrences as the file has
// words (the budget, shared by the chunk's chains): more is damage, refused before anything loops
// over it.
ChunkResolution PatchChain(GameDataView& file, int64_t address, int64_t occurrences, int32_t id,
                           const ChainRule& rule, int64_t& budget) {
    if (occurrences < 0 || occurrences > budget) return Corrupt(file);
    budget -= occurrences;
    for (int64_t i = 0; i < occurrences; ++i) {
        const int64_t at = address + rule.wordOffset;
        if (at < 0 || !file.Contains(uint64_t(at), 4)) return Corrupt(file);
        const uint32_t word = file.U32(uint64_t(at));
        file.WriteU32(uint64_t(at), rule.keepsHighBits ? (word & ~kVariableIdMask) | (uint32_t(id) & kVariableIdMask)
                                                       : uint32_t(id));
        address += SignedLowBits(word, rule.distanceBits);
    }
    return ChunkResolution::Resolved;
}

// The name a record points at; a record always names something.
const char* RecordName(GameDataView& file, uint32_t offset) {
    const char* name = file.String(offset);
    if (!name) file.Fail();
    return name;
}

ChunkResolution ResolveVariable(GameDataView& file, uint32_t nameOffset, int64_t occurrences, int64_t first,
                                bool version15, int64_t& budget) {
    const char* name = RecordName(file, nameOffset);
    if (!name) return ChunkResolution::Corrupt;
    const int32_t id = version15 ? Variable_FindOrAddOnLoad(name) : Variable_FindOrAddLegacy(name);
    if (id < 0) {
        Error_Report("Error on load\nUnable to find variable %s\n", name);
        return ChunkResolution::UnknownName;
    }
    return PatchChain(file, first, occurrences, id, ChainRule{4, version15 ? 28 : 29, true}, budget);
}

ChunkResolution ResolveCurrentVariables(GameDataView& file, int64_t position, int64_t end) {
    const int32_t globalCount = file.I32(position);
    int32_t instanceCount = file.I32(position + 4);
    const int32_t maxLocalCount = file.I32(position + 8);
    if (globalCount < 0 || instanceCount < 0 || maxLocalCount < 0) return Corrupt(file);
    if (instanceCount == 0) instanceCount = 2;
    Variable_SetCounts(globalCount, instanceCount, maxLocalCount);
    position += kVariableHeadSize;
    // The lists grow as names come; the room made first is a hint, never more than the records.
    const auto records = int32_t((end - position + kVariableRecordSize - 1) / kVariableRecordSize);
    Variable_InitNameTables(globalCount < records ? globalCount : records, records);
    int64_t budget = ChainBudget(file);
    for (; end - position >= kVariableRecordSize; position += kVariableRecordSize) {
        const uint32_t nameOffset = file.U32(position);
        if (nameOffset == 0) break;
        const ChunkResolution result =
            ResolveVariable(file, nameOffset, file.U32(position + 12), file.U32(position + 16), true, budget);
        if (result != ChunkResolution::Resolved) return result;
    }
    return ChunkResolution::Resolved;
}

ChunkResolution ResolveLegacyVariables(GameDataView& file, int64_t position, int64_t end) {
    int64_t budget = ChainBudget(file);
    for (; end - position >= kLegacyRecordSize; position += kLegacyRecordSize) {
        const ChunkResolution result =
            ResolveVariable(file, file.U32(position), file.I32(position + 4), file.I32(position + 8), false, budget);
        if (result != ChunkResolution::Resolved) return result;
    }
    return ChunkResolution::Resolved;
}

ChunkResolution ResolveFunctions(GameDataView& file, int64_t position, int64_t count, bool version15) {
    const ChainRule rule{version15 ? 0 : 4, 32, false};
    int64_t budget = ChainBudget(file);
    for (int64_t i = 0; i < count; ++i, position += kFunctionRecordSize) {
        const char* name = RecordName(file, file.U32(position));
        if (!name) return ChunkResolution::Corrupt;
        int32_t id;
        if (!Code_Function_IndexOf(name, &id)) {
            Error_Report("Error on load\nUnable to find function %s\n", name);
            return ChunkResolution::UnknownName;
        }
        const ChunkResolution result =
            PatchChain(file, file.U32(position + 8), file.U32(position + 4), id, rule, budget);
        if (result != ChunkResolution::Resolved) return result;
    }
    return ChunkResolution::Resolved;
}
}  // namespace

ChunkResolution Variable_ResolveChunk(GameDataView& file, uint32_t offset, uint32_t length, bool version15) {
    Variable_SetCounts(0, 0, 0);
    Variable_SetLegacyLayout(!version15);
    if (length < kVariableChunkMinimum) {
        Variable_InitNameTables(0, 0);
        return ChunkResolution::Empty;
    }
    if (!file.Require(offset, length)) return ChunkResolution::Corrupt;
    const int64_t end = int64_t(offset) + length;
    return version15 ? ResolveCurrentVariables(file, offset, end) : ResolveLegacyVariables(file, offset, end);
}

ChunkResolution Code_Function_ResolveChunk(GameDataView& file, uint32_t offset, uint32_t length, bool version15) {
    if (!file.Require(offset, length)) return ChunkResolution::Corrupt;
    if (!version15) return ResolveFunctions(file, offset, length / kFunctionRecordSize, false);
    const uint32_t count = length >= 4 ? file.U32(offset) : 0;
    if (length < 4 || count > (length - 4) / kFunctionRecordSize) return Corrupt(file);
    const ChunkResolution result = ResolveFunctions(file, int64_t(offset) + 4, count, true);
    if (result != ChunkResolution::Resolved) return result;
    // A chunk that ends with its function records lists no locals.
    const uint32_t localsStart = offset + 4 + count * uint32_t(kFunctionRecordSize);
    const uint32_t localsLength = offset + length - localsStart;
    if (localsLength == 0) {
        CodeLocals_Free();
        return ChunkResolution::Resolved;
    }
    return CodeLocals_Load(file, localsStart, localsLength) ? ChunkResolution::Resolved : ChunkResolution::Corrupt;
}
