/*
 * Resolves the names in the compiled game's link table to function ids, and frees the table at
 * shutdown.
 */
#include "core/LinkTable.h"

#include "runtime/BuiltinFunctionTable.h"
#include "runtime/CompiledCodeLinkTable.h"
#include "runtime/MemoryManager.h"

void LinkTable_ResolveFunctions() {
    const CompiledCodeLinkTable* table = Code_LinkTable;
    if (!table) return;
    // The list ends at a null entry; the list itself may be null.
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
    // Clearing the pointer makes a later LinkTable_ResolveFunctions return early.
    Code_LinkTable = nullptr;
}
