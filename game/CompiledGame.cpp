// The game's compiled code, reached by the runner through the link table. No routine is compiled
// yet: the table is empty, and every name of the data file must come from it.
#include "core/datafile/CompiledGame.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"

namespace {

NameIdRecord* s_none[] = {nullptr};
// Holds the place of the first compiled routine; the length below keeps the runner from reading it.
ScriptTableEntry s_scriptTable[] = {{nullptr, nullptr, nullptr}};

}  // namespace

void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    table->scriptTableLength = 0;
    table->variableReferences = s_none;
    table->functionReferences = s_none;
    table->scriptTable = s_scriptTable;
    table->stackTraceHead = &StackTrace_Head;
}
