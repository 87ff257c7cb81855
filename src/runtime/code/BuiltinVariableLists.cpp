/*
 * Runs the registrars of each list in order; an empty list registers nothing, and order decides
 * the ids.
 */
#include "runtime/code/BuiltinVariables.h"

BuiltinVariableLists Variable_BuiltIn_Lists;

void Variable_BuiltIn_RegisterInstance() {
    for (BuiltinVariableRegistrar registerRows : Variable_BuiltIn_Lists.instance) registerRows();
}

void Variable_BuiltIn_RegisterGlobal() {
    for (BuiltinVariableRegistrar registerRows : Variable_BuiltIn_Lists.global) registerRows();
}
