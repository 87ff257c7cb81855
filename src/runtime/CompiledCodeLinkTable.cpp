/*
 * Holds the global link table pointer, which starts out null.
 */
#include "runtime/CompiledCodeLinkTable.h"

CompiledCodeLinkTable* Code_LinkTable = nullptr;
