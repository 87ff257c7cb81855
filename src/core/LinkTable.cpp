#include "core/LinkTable.h"

#include "core/GameData.h"
#include "core/Runner.h"
#include "runtime/BuiltinFunctionTable.h"
#include "runtime/CompiledCodeLinkTable.h"
#include "runtime/ErrorReport.h"
#include "runtime/GameDataView.h"
#include "runtime/GlobalRoots.h"
#include "runtime/MemoryManager.h"
#include "runtime/VariableLoad.h"
#include "runtime/VariableNames.h"

namespace {

constexpr uint32_t kFunctionEntryBytes = 12;
constexpr uint32_t kVariableHeadBytes = 12;
constexpr uint32_t kVariableEntryBytes = 20;
constexpr uint32_t kLegacyVariableEntryBytes = 12;
constexpr uint32_t kSmallestVariableChunk = 32;
constexpr uint32_t kVariableIdBits = 0x07ffffff;

// Every occurrence is a distinct word of the file, so a chain can never hold more of them than the
// file has words; a larger count is damage, and would otherwise spin for billions of steps.
bool OccurrenceCountFits(GameDataView& file, uint32_t occurrences) {
    if (occurrences <= file.Size() / 4) return true;
    file.Fail();
    return false;
}

// Sign-extends the low `bits` bits of a word.
int32_t LowBitsSigned(uint32_t word, int bits) {
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t value = word & mask;
    return (value & (1u << (bits - 1))) ? int32_t(value | ~mask) : int32_t(value);
}

void PatchFunctionChain(GameDataView& file, uint32_t address, uint32_t occurrences, int32_t id, bool version15) {
    if (!OccurrenceCountFits(file, occurrences)) return;
    uint64_t at = address + (version15 ? 0u : 4u);
    for (uint32_t i = 0; i < occurrences && !file.Failed(); ++i) {
        const uint32_t distance = file.U32(at);
        file.WriteU32(at, uint32_t(id));
        at += distance;
    }
}

void PatchVariableChain(GameDataView& file, uint32_t address, uint32_t occurrences, int32_t id, bool version15) {
    if (!OccurrenceCountFits(file, occurrences)) return;
    int64_t at = int64_t(address);
    for (uint32_t i = 0; i < occurrences && !file.Failed(); ++i) {
        if (at < 0) {
            file.Fail();
            return;
        }
        const uint32_t word = file.U32(uint64_t(at) + 4);
        file.WriteU32(uint64_t(at) + 4, (word & ~kVariableIdBits) | (uint32_t(id) & kVariableIdBits));
        at += LowBitsSigned(word, version15 ? 28 : 29);
    }
}

[[noreturn]] void FailToFind(const char* what, const char* name) {
    Error_Report("Error on load\nUnable to find %s %s\n", what, name ? name : "");
    Runner_ExitProcess(1);
}

void ResolveVariable(GameDataView& file, uint32_t nameOffset, uint32_t occurrences, uint32_t address, bool version15) {
    const char* name = file.String(nameOffset);
    if (file.Failed()) return;
    const int32_t id = version15 ? Variable_FindOrAddOnLoad(name ? name : "") : Variable_FindOrAddLegacy(name ? name : "");
    if (id < 0) FailToFind("variable", name);
    PatchVariableChain(file, address, occurrences, id, version15);
}

}  // namespace

bool Code_ResolveFunctionChunk(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const bool version15 = g_GameData.version15;
    const uint32_t count = version15 ? chunk.U32(0) : chunk.length / kFunctionEntryBytes;
    const uint64_t first = version15 ? 4 : 0;
    if (!chunk.Require(first, uint64_t(count) * kFunctionEntryBytes)) return true;
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        const uint64_t entry = first + uint64_t(i) * kFunctionEntryBytes;
        const char* name = file.String(chunk.U32(entry));
        if (file.Failed()) break;
        int32_t id = -1;
        if (!Code_Function_IndexOf(name, &id) || id < 0) FailToFind("function", name);
        PatchFunctionChain(file, chunk.U32(entry + 4), chunk.U32(entry + 8), id, version15);
    }
    return true;
}

bool Code_ResolveVariableChunk(GameDataChunk& chunk) {
    Variable_SetLoadCounts({});
    if (chunk.length < kSmallestVariableChunk) {
        Variable_InitNameTables(0, 0);
        return false;
    }
    GameDataView& file = *chunk.file;
    if (!g_GameData.version15) {
        for (uint64_t at = 0; at + kLegacyVariableEntryBytes <= chunk.length && !file.Failed(); at += kLegacyVariableEntryBytes) {
            ResolveVariable(file, chunk.U32(at), chunk.U32(at + 4), chunk.U32(at + 8), false);
        }
        return true;
    }
    VariableLoadCounts counts;
    counts.globals = chunk.I32(0);
    counts.instances = chunk.I32(4) == 0 ? 2 : chunk.I32(4);
    counts.maxLocals = chunk.I32(8);
    const int32_t entries = int32_t((uint64_t(chunk.length) - kVariableHeadBytes + kVariableEntryBytes - 1) / kVariableEntryBytes);
    Variable_InitNameTables(counts.globals, entries);
    Variable_SetLoadCounts(counts);
    for (uint64_t at = kVariableHeadBytes; at + kVariableEntryBytes <= chunk.length && !file.Failed(); at += kVariableEntryBytes) {
        const uint32_t nameOffset = chunk.U32(at);
        if (nameOffset == 0) break;
        ResolveVariable(file, nameOffset, chunk.U32(at + 12), chunk.U32(at + 16), true);
    }
    return true;
}

void LinkTable_BindGlobalVariables() {
    const CompiledCodeLinkTable* table = Code_LinkTable;
    if (!table) return;
    VariableLoadCounts counts = Variable_GetLoadCounts();
    if (table->globalSlotCount > 0 && !g_GlobalObject) counts.globals = table->globalSlotCount;
    if (table->instanceSlotCount > 0) counts.instances = table->instanceSlotCount;
    Variable_InitNameTables(counts.globals, counts.instances);
    Variable_SetLoadCounts(counts);
    NameIdRecord* const* references = table->variableReferences;
    for (int32_t i = 0; references && i < counts.globals && references[i]; ++i) {
        references[i]->id = Variable_FindOrAddOnLoad(references[i]->name);
        Variable_AddGlobalName(references[i]->name);
    }
}

void LinkTable_ResolveReferences() {
    const CompiledCodeLinkTable* table = Code_LinkTable;
    if (!table) return;
    for (NameIdRecord* const* record = table->variableReferences; record && *record; ++record) {
        NameIdRecord& reference = **record;
        if (reference.id >= VARIABLE_ID_BASE) {
            Variable_AddName(reference.name, reference.id);
        } else {
            reference.id = Variable_FindOrAddLegacy(reference.name);
        }
    }
    for (NameIdRecord* const* record = table->functionReferences; record && *record; ++record) {
        Code_Function_IndexOf((*record)->name, &(*record)->id);
    }
    for (int32_t i = 0; i < table->scriptTableLength; ++i) {
        ScriptTableEntry& entry = table->scriptTable[i];
        if (!entry.record) continue;
        int32_t id = -1;
        Code_Function_IndexOf(entry.name, &id);
        if (id > 0) entry.record->id = id;
    }
}

void LinkTable_Free() {
    MemoryManager_Free(Code_LinkTable);
    Code_LinkTable = nullptr;
}
