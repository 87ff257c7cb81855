// Prints the game's script table, a name per line in table order: the listing from which the
// game-data tool turns every code name into a code index.
#include "core/datafile/CompiledGame.h"
#include "runtime/code/CompiledCodeLinkTable.h"

#include <cstdio>

int main() {
    CompiledCodeLinkTable table{};
    CompiledCodeLinkTable_Fill(&table);
    for (int i = 0; i < table.scriptTableLength; ++i) std::printf("%s\n", table.scriptTable[i].name);
    return 0;
}
