#include "runtime/code/BuiltinVariables.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

BuiltinVariableTable Variable_BuiltIns = {};

namespace {
// Enough buckets for the registered rows to be found in a probe or two once grown.
constexpr int32_t kNameMapBuckets = 128;

HashMap<const char*, int>& NameMap() {
    if (!Variable_BuiltIns.names) Variable_BuiltIns.names = new HashMap<const char*, int>(kNameMapBuckets);
    return *Variable_BuiltIns.names;
}
}  // namespace

void Variable_BuiltIn_Init() {
    Variable_BuiltIn_Free();
    Variable_BuiltIn_RegisterInstance();
    Variable_BuiltIn_EndInstanceList();
    Variable_BuiltIn_RegisterGlobal();
}

void Variable_BuiltIn_EndInstanceList() { Variable_BuiltIns.instanceCount = Variable_BuiltIns.count; }

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    BuiltinVariableTable& table = Variable_BuiltIns;
    if (table.count == BUILTIN_VARIABLE_MAX) {
        // A programming error of the runner itself, found at start-up.
        g_ReleaseConsole->Output("INTERNAL ERROR: Adding too many variables\n");
        return;
    }
    BuiltinVariableRecord& row = table.rows[table.count];
    MemoryManager_Free(row.name);
    row.name = MemoryManager_StrDup(name, __FILE__, __LINE__);
    row.getter = getter;
    row.setter = setter;
    // A name registered twice is found at its latest row.
    NameMap().Insert(row.name, table.count);
    ++table.count;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (!Variable_BuiltIns.names || !name) return -1;
    // The map compares the texts, not only their hashes: two names of one hash are two variables.
    const auto* element = Variable_BuiltIns.names->Find(name);
    return element ? element->value : -1;
}

const char* Variable_BuiltIn_GetName(int32_t id) {
    if (id < 0 || id >= Variable_BuiltIns.count) return BUILTIN_VARIABLE_UNKNOWN_NAME;
    return Variable_BuiltIns.rows[id].name;
}

void Variable_BuiltIn_Free() {
    delete Variable_BuiltIns.names;
    Variable_BuiltIns.names = nullptr;
    for (BuiltinVariableRecord& row : Variable_BuiltIns.rows) {
        MemoryManager_Free(row.name);
        row = {};
    }
    Variable_BuiltIns.count = 0;
    Variable_BuiltIns.instanceCount = 0;
}
