#pragma once

// Registers the internal builtins of compiled and interpreted code (names between "@@", and the
// print and failure hooks of test scripts), in their fixed order. Part of the start-up registration
// pass.
void Internal_RegisterBuiltins();
