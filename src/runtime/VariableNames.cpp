// The least name table that objects need to add and find members by name: run-time names only.
// The load-time tables, the builtin variable names and the id-to-name lookups join it with the
// variable tables of the game data.
#include "runtime/VariableNames.h"

#include "runtime/HashMap.h"
#include "runtime/MemoryManager.h"

#include <vector>

namespace {

struct NameTable {
    HashMap<const char*, int>* ids = nullptr;  // keys are owned copies
    std::vector<const char*> names;            // the same copies, by id - VARIABLE_ID_BASE
    int32_t instanceCount = 0;
};

NameTable s_names;

}  // namespace

int32_t Variable_FindOrAdd(const char* name) {
    const int32_t found = Variable_Find(name);
    if (found >= 0) return found;
    if (!s_names.ids) s_names.ids = new HashMap<const char*, int>(128);
    const int32_t id = VARIABLE_ID_BASE + int32_t(s_names.names.size());
    const char* copy = MemoryManager_StrDup(name, __FILE__, __LINE__);
    s_names.ids->Insert(copy, id);
    s_names.names.push_back(copy);
    return id;
}

int32_t Variable_Find(const char* name) {
    if (!s_names.ids) return -1;
    const auto* element = s_names.ids->Find(name);
    return element ? element->value : -1;
}

const char* Variable_GetName(int32_t /*scope*/, int32_t id) {
    const int64_t position = int64_t(id) - VARIABLE_ID_BASE;
    if (position < 0 || position >= int64_t(s_names.names.size())) return VARIABLE_UNKNOWN_NAME;
    return s_names.names[size_t(position)];
}

int32_t Variable_InstanceCount() { return s_names.instanceCount; }
