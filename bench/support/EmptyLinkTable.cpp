#include "core/datafile/CompiledGame.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"

// The link-table fill of a benchmark that runs no compiled code: empty tables, and the stack-trace
// head that error reports walk.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    static NameIdRecord* none[] = {nullptr};
    *table = CompiledCodeLinkTable{nullptr, 0, 1, 1, 0, none, none, nullptr, &StackTrace_Head};
}
