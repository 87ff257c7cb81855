// The compiled code of the bundled demo: one script asset whose top-level code greets the console.
#include "core/datafile/CompiledGame.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/Console.h"

namespace {

// Gives the runner a link table with one script entry, whose code prints a line to the release
// console and returns the result slot as it received it.
constexpr const char* kGreeter = "ovl_GlobalScript_demo_greeter";

RValue* Greeter(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, kGreeter);
    g_ReleaseConsole->Output("Demo: the runner has loaded the demo game\n");
    return result;
}

NameIdRecord s_greeterRecord{kGreeter, 100000};
// Both reference lists of the link table point here and hold nothing but the null.
NameIdRecord* s_none[] = {nullptr};
ScriptTableEntry s_scriptTable[] = {{kGreeter, reinterpret_cast<CodeFunction>(Greeter), &s_greeterRecord}};

}  // namespace

void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    // Has to match the entries in s_scriptTable, which is passed as a bare pointer.
    table->scriptTableLength = 1;
    table->variableReferences = s_none;
    table->functionReferences = s_none;
    table->scriptTable = s_scriptTable;
    table->stackTraceHead = &StackTrace_Head;
}
