/*
 * Defines the pointer through which the runner reaches a linked compiled game.
 */
#include "runtime/code/CompiledCodeLinkTable.h"

CompiledCodeLinkTable* Code_LinkTable = nullptr;
