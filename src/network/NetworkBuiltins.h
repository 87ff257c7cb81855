#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The network builtins in registration order, with their argument counts.
extern const std::span<const BuiltinFunctionRecord> Network_Builtins;
void Network_RegisterBuiltins();
