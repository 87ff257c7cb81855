#include "core/datafile/CompiledGame.h"
#include "runtime/code/CompiledCodeLinkTable.h"

// The link-table fill of a runner linked with no compiled game: the table stays empty, so the
// runner runs the data file's bytecode.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable*) {}
