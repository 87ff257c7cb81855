#pragma once

// Registers every builtin function, module by module, announcing each module on the start-up log.
// Builtin ids follow registration order, so the order never changes.
void Runner_RegisterBuiltins();
