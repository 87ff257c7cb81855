/*
 * Forwards extension function lookups and calls to the table set last; without one, a lookup gives
 * -1 and a call gives false.
 */
#include "runtime/code/ExtensionFunctions.h"

namespace {
const ExtensionFunctionTable* s_table = nullptr;
}

void Extension_SetFunctionTable(const ExtensionFunctionTable* table) { s_table = table; }

int32_t Extension_FindFunction(const char* name) { return s_table && name ? s_table->find(name) : -1; }

bool Extension_Call(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result) {
    return s_table && s_table->call(self, other, id, argc, args, result);
}
