/*
 * Gives ids to the names used by bytecode and by the compiled game. LinkTable_Load has to come
 * first, since the two passes over Code_LinkTable return at once while it is null. The chunk
 * readers pass their chunk's place in the file to the resolvers, and an unknown name ends the
 * process.
 */
#include "core/datafile/LinkTable.h"

#include "core/datafile/GameData.h"
#include "core/startup/Runner.h"
#include "core/datafile/CompiledGame.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/ReferenceChains.h"
#include "runtime/code/VariableNames.h"

namespace {
// A name that the runner cannot resolve leaves interpreted code calling into nothing: the load
// error has been reported, and the game cannot start.
bool Resolved(ChunkResolution resolution) {
    if (resolution == ChunkResolution::UnknownName) Runner_ExitProcess(1);
    return resolution != ChunkResolution::Empty;
}
}  // namespace

bool Code_ResolveFunctionChunk(GameDataChunk& chunk) {
    // The result is dropped, so an empty chunk still counts as loaded; the call matters for its
    // exit on an unknown name.
    Resolved(Code_Function_ResolveChunk(*chunk.file, chunk.offset, chunk.length, g_GameData.version15));
    return true;
}

bool Code_ResolveVariableChunk(GameDataChunk& chunk) {
    return Resolved(Variable_ResolveChunk(*chunk.file, chunk.offset, chunk.length, g_GameData.version15));
}

void LinkTable_BindGlobalVariables() {
    if (Code_LinkTable) Variable_LoadLinkTableGlobals(Code_LinkTable);
}

void LinkTable_ResolveReferences() {
    CompiledCodeLinkTable* table = Code_LinkTable;
    if (!table) return;
    Variable_LoadLinkTableReferences(table);
    // The list ends at a null entry, and a null list is skipped.
    for (NameIdRecord* const* record = table->functionReferences; record && *record; ++record) {
        Code_Function_IndexOf((*record)->name, &(*record)->id);
    }
    for (int32_t i = 0; i < table->scriptTableLength; ++i) {
        ScriptTableEntry& entry = table->scriptTable[i];
        if (!entry.record) continue;
        int32_t id = -1;
        Code_Function_IndexOf(entry.name, &id);
        // An id of 0, or the -1 set above, leaves the record's id as it was.
        if (id > 0) entry.record->id = id;
    }
}

void LinkTable_Load() {
    Code_LinkTable = static_cast<CompiledCodeLinkTable*>(
        MemoryManager_Alloc(sizeof(CompiledCodeLinkTable), __FILE__, __LINE__, true));
    CompiledCodeLinkTable_Fill(Code_LinkTable);
    // LinkTable_Free also nulls the pointer, which makes the count below 0.
    if (!Code_LinkTable->scriptTable) LinkTable_Free();
    Code_Count = Code_LinkTable ? Code_LinkTable->scriptTableLength : 0;
}

void LinkTable_Free() {
    MemoryManager_Free(Code_LinkTable);
    Code_LinkTable = nullptr;
}
