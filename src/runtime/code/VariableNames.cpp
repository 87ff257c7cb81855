#include "runtime/code/VariableNames.h"

#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/containers/HashMap.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {
// Lists grow by this many entries at a time.
constexpr int32_t kGrowStep = 8;
constexpr int32_t kNameMapBuckets = 128;
// Ids are patched into 27 bits of the code; no list position beyond that names anything.
constexpr int32_t kPositionLimit = (1 << 27) - VARIABLE_ID_BASE;

char* CopyName(const char* name) { return MemoryManager_StrDup(name, __FILE__, __LINE__); }

// A growable list of owned name texts, indexed by position; entries may be empty.
struct NameList {
    char** names = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;       // one past the highest filled (or reserved) entry
    int32_t firstFree = 0;  // no empty entry lies below this one

    // Frees every name; the list then has room for `room` entries, the first `reserved` of them
    // counted as used but empty.
    void Reset(int32_t room, int32_t reserved) {
        for (int32_t i = 0; i < used; ++i) MemoryManager_Free(names[i]);
        MemoryManager_Free(names);
        names = nullptr;
        capacity = 0;
        used = firstFree = 0;
        if (room > 0 && EnsureRoom(room)) used = reserved > 0 ? (reserved < room ? reserved : room) : 0;
    }

    // Room for `count` entries, grown in steps; false for a count that no id can reach.
    bool EnsureRoom(int32_t count) {
        if (count <= capacity) return true;
        if (count > kPositionLimit) return false;
        const int32_t grown = (count + kGrowStep - 1) / kGrowStep * kGrowStep;
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&names), sizeof(char*) * size_t(grown), __FILE__,
                                 __LINE__);
        capacity = grown;
        return true;
    }

    // Stores a copy of the name at the position, replacing what was there; false when refused.
    bool Store(int32_t position, const char* name) {
        if (position < 0 || !EnsureRoom(position + 1)) return false;
        MemoryManager_Free(names[position]);
        names[position] = CopyName(name);
        if (position >= used) used = position + 1;
        return true;
    }

    int32_t Append(const char* name) { return Store(used, name) ? used - 1 : -1; }

    // Fills the first empty entry below the used count, else appends.
    int32_t StoreInFirstFree(const char* name) {
        while (firstFree < used && names[firstFree]) ++firstFree;
        const int32_t position = firstFree;
        return Store(position, name) ? position : -1;
    }

    int32_t IndexOf(const char* name) const {
        for (int32_t i = 0; i < used; ++i) {
            if (names[i] && std::strcmp(names[i], name) == 0) return i;
        }
        return -1;
    }

    // Null beyond the used entries and for an empty one.
    const char* At(int32_t position) const { return position >= 0 && position < used ? names[position] : nullptr; }
};

using NameMap = HashMap<const char*, int>;

void FreeKey(const char* key, int) { MemoryManager_Free(const_cast<char*>(key)); }

struct VariableNameTables {
    NameList instanceNames;  // by id - 100000
    NameList globalNames;    // the globals made at load, in order
    NameList legacyNames;    // by id - 100000, for the old layout and the link table's builtin records
    NameMap* ids = nullptr;  // keys are owned copies
    bool legacyLayout = false;
    int32_t globalCount = 0;
    int32_t instanceCount = 0;
    int32_t maxLocalCount = 0;
    uint32_t version = 0;  // raised whenever the name map changes
};

VariableNameTables s_tables;

NameMap& Ids() {
    if (!s_tables.ids) s_tables.ids = new NameMap(kNameMapBuckets, FreeKey);
    return *s_tables.ids;
}

void FreeNameMap() {
    if (!s_tables.ids) return;
    s_tables.ids->ForEach([](NameMap::Element& element) { FreeKey(element.key, element.value); });
    delete s_tables.ids;
    s_tables.ids = nullptr;
}

// A name met for the first time: its place in the instance names gives its id.
int32_t AddNewName(const char* name, bool reuseEmpty) {
    NameList& list = s_tables.instanceNames;
    const int32_t position = reuseEmpty ? list.StoreInFirstFree(name) : list.Append(name);
    if (position < 0) return -1;
    const int32_t id = VARIABLE_ID_BASE + position;
    Ids().Insert(CopyName(name), id);
    ++s_tables.version;
    return id;
}

// The id of a name already met, or of a builtin variable; -1 for a new name.
int32_t FindKnown(const char* name) {
    const int32_t id = Variable_Find(name);
    return id >= 0 ? id : Variable_BuiltIn_Find(name);
}
}  // namespace

void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount) {
    s_tables.globalNames.Reset(globalCount, 0);
    s_tables.instanceNames.Reset(instanceCount, 0);
    FreeNameMap();
    Ids();
    ++s_tables.version;
}

int32_t Variable_FindOrAddOnLoad(const char* name) {
    const int32_t known = FindKnown(name);
    return known >= 0 ? known : AddNewName(name, false);
}

int32_t Variable_FindOrAdd(const char* name) {
    const int32_t known = FindKnown(name);
    return known >= 0 ? known : AddNewName(name, true);
}

int32_t Variable_FindOrAddLegacy(const char* name) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    NameList& list = s_tables.legacyNames;
    int32_t position = list.IndexOf(name);
    if (position < 0) position = list.Append(name);
    return position < 0 ? -1 : VARIABLE_ID_BASE + position;
}

int32_t Variable_Find(const char* name) {
    if (!s_tables.ids || !name) return -1;
    const auto* element = s_tables.ids->Find(name);
    return element ? element->value : -1;
}

void Variable_AddName(const char* name, int32_t id) {
    Ids().Insert(CopyName(name), id);
    ++s_tables.version;
}

uint32_t Variable_NamesVersion() { return s_tables.version; }

const char* Variable_GetName(int32_t /*scope*/, int32_t id) {
    if (id < VARIABLE_ID_BASE) return Variable_BuiltIn_GetName(id);
    const NameList& list = s_tables.legacyLayout ? s_tables.legacyNames : s_tables.instanceNames;
    const char* name = list.At(id - VARIABLE_ID_BASE);
    return name ? name : VARIABLE_UNKNOWN_NAME;
}

void Variable_ForEachInstanceName(const std::function<void(int32_t id, const char* name)>& visit) {
    const NameList& list = s_tables.legacyLayout ? s_tables.legacyNames : s_tables.instanceNames;
    for (int32_t i = 0; i < list.used; ++i)
        if (const char* name = list.At(i)) visit(i + VARIABLE_ID_BASE, name);
}

int32_t Variable_InstanceNameEnd() {
    const NameList& list = s_tables.legacyLayout ? s_tables.legacyNames : s_tables.instanceNames;
    return list.used + VARIABLE_ID_BASE;
}

int32_t Variable_FindByScope(const char* name, int32_t scope) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    switch (scope) {
    case 0:
    case 1:
    case 2:
    case 4:
        return Variable_Find(name);
    default:
        return -1;
    }
}

void Variable_SetLegacyLayout(bool legacy) { s_tables.legacyLayout = legacy; }

void Variable_SetCounts(int32_t globalCount, int32_t instanceCount, int32_t maxLocalCount) {
    s_tables.globalCount = globalCount;
    s_tables.instanceCount = instanceCount;
    s_tables.maxLocalCount = maxLocalCount;
}

int32_t Variable_GlobalCount() { return s_tables.globalCount; }
int32_t Variable_InstanceCount() { return s_tables.instanceCount; }
int32_t Variable_MaxLocalCount() { return s_tables.maxLocalCount; }

void Variable_LoadLinkTableGlobals(CompiledCodeLinkTable* link) {
    if (!g_GlobalObject && link->globalSlotCount >= 1) s_tables.globalCount = link->globalSlotCount;
    if (link->instanceSlotCount >= 1) s_tables.instanceCount = link->instanceSlotCount;
    Variable_InitNameTables(s_tables.globalCount, s_tables.instanceCount);
    NameIdRecord** records = link->variableReferences;
    for (int32_t i = 0; records && records[i] && i < s_tables.globalCount; ++i) {
        records[i]->id = Variable_FindOrAddOnLoad(records[i]->name);
        s_tables.globalNames.Append(records[i]->name);
    }
}

void Variable_LoadLinkTableReferences(CompiledCodeLinkTable* link) {
    s_tables.legacyNames.Reset(link->instanceSlotCount, link->instanceSlotCount);
    NameIdRecord** records = link->variableReferences;
    for (int32_t i = 0; records && records[i]; ++i) {
        NameIdRecord* record = records[i];
        if (record->id < VARIABLE_ID_BASE) {
            record->id = Variable_FindOrAddLegacy(record->name);
            continue;
        }
        const int32_t position = record->id - VARIABLE_ID_BASE;
        if (!s_tables.legacyNames.Store(position, record->name)) continue;
        s_tables.instanceNames.Store(position, record->name);
        Variable_AddName(record->name, record->id);
    }
}
