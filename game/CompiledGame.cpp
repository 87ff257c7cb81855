// The game's compiled code, reached by the runner through the link table. Every file of the game
// declares its own entries and names; this file assembles them by one rule, so that neither the
// link order nor the order of static initialisation changes the table:
// - entries by kind (top-level code of script assets, script functions, object handlers, room
//   code), then by name; the position of an entry is its code index, and the top-level code runs in this order;
// - one variable record per name: the game's globals by name, then its instance variables by name,
//   then the runner's builtin variables by name; one function record per name, by name.
#include "common/Names.h"
#include "common/ScriptTable.h"
#include "core/datafile/CompiledGame.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

struct AssembledTable {
    std::vector<ScriptTableEntry> scripts;  // ends with an empty entry, so that it is never empty
    std::deque<NameIdRecord> records;
    std::vector<NameIdRecord*> variables;  // each list ends with a null
    std::vector<NameIdRecord*> functions;
    int32_t gameVariableCount = 0;
    std::vector<NameIdRecord*> entryRecords;
};

bool NameBefore(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// Merges the references of the kinds, in this order, into one record per name not yet recorded,
// sorted by name within each kind; links every reference to its name's record.
void MergeNames(AssembledTable& table, std::map<std::string, NameIdRecord*>& byName,
                std::initializer_list<game::NameKind> kinds, std::vector<NameIdRecord*>& list) {
    for (const game::NameKind kind : kinds) {
        std::vector<game::NameRef*> refs;
        for (game::NameRef* ref : game::NameRefs()) {
            if (ref->kind() == kind) refs.push_back(ref);
        }
        std::stable_sort(refs.begin(), refs.end(),
                         [](const game::NameRef* a, const game::NameRef* b) { return NameBefore(a->name(), b->name()); });
        for (game::NameRef* ref : refs) {
            auto [at, added] = byName.try_emplace(ref->name(), nullptr);
            if (added) {
                at->second = &table.records.emplace_back(NameIdRecord{ref->name(), -1});
                list.push_back(at->second);
            }
            ref->Link(at->second);
        }
    }
}

AssembledTable Assemble() {
    AssembledTable table;
    std::vector<game::CodeEntry> entries = game::CodeEntries();
    std::sort(entries.begin(), entries.end(), [](const game::CodeEntry& a, const game::CodeEntry& b) {
        return a.kind != b.kind ? a.kind < b.kind : NameBefore(a.name, b.name);
    });
    for (const game::CodeEntry& entry : entries) {
        table.scripts.push_back({entry.name, entry.function, entry.record});
        if (entry.record) table.entryRecords.push_back(entry.record);
    }
    table.scripts.push_back({nullptr, nullptr, nullptr});

    std::map<std::string, NameIdRecord*> variables;
    // The game's own variables lead, all of them: the runner enters the leading records in its name
    // map before the load adds names of its own, so that every one keeps the id it is given there.
    MergeNames(table, variables, {game::NameKind::GlobalVariable, game::NameKind::InstanceVariable}, table.variables);
    table.gameVariableCount = int32_t(table.variables.size());
    MergeNames(table, variables, {game::NameKind::BuiltinVariable}, table.variables);
    table.variables.push_back(nullptr);

    std::map<std::string, NameIdRecord*> functions;
    MergeNames(table, functions, {game::NameKind::Function}, table.functions);
    table.functions.push_back(nullptr);
    return table;
}

}  // namespace

void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    static AssembledTable s_table = Assemble();
    // A new load gives every name its id again.
    for (NameIdRecord& record : s_table.records) record.id = -1;
    for (NameIdRecord* record : s_table.entryRecords) record->id = -1;
    table->globalSlotCount = s_table.gameVariableCount;
    table->instanceSlotCount = s_table.gameVariableCount;
    table->scriptTableLength = int32_t(s_table.scripts.size()) - 1;
    table->variableReferences = s_table.variables.data();
    table->functionReferences = s_table.functions.data();
    table->scriptTable = s_table.scripts.data();
    table->stackTraceHead = &StackTrace_Head;
}
