/*
 * Keeps the load counts and the name lists used while a data file is read. Current names go
 * straight to the run-time name table, whereas legacy names get ids from their place in a separate
 * list.
 */
#include "runtime/VariableLoad.h"

#include "runtime/VariableNames.h"

#include <string>
#include <vector>

namespace {

VariableLoadCounts s_counts;
std::vector<std::string> s_legacyNames;
std::vector<std::string> s_globalNames;

}  // namespace

const VariableLoadCounts& Variable_GetLoadCounts() { return s_counts; }

void Variable_SetLoadCounts(const VariableLoadCounts& counts) { s_counts = counts; }

// Clearing the lists makes legacy ids start again from the base; maxLocals keeps its value.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount) {
    s_counts.globals = globalCount;
    s_counts.instances = instanceCount;
    s_legacyNames.clear();
    s_globalNames.clear();
}

int32_t Variable_FindOrAddOnLoad(const char* name) { return Variable_FindOrAdd(name); }

int32_t Variable_FindOrAddLegacy(const char* name) {
    for (size_t i = 0; i < s_legacyNames.size(); ++i) {
        if (s_legacyNames[i] == name) return VARIABLE_ID_BASE + int32_t(i);
    }
    s_legacyNames.emplace_back(name);
    // The name was just appended, so the third new name gets 100002.
    return VARIABLE_ID_BASE + int32_t(s_legacyNames.size() - 1);
}

void Variable_AddName(const char* /*name*/, int32_t /*id*/) {}

void Variable_AddGlobalName(const char* name) { s_globalNames.emplace_back(name); }

void Variable_Global_Init() {}
