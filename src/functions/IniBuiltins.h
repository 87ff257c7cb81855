#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The ini builtins work on one current ini file at a time. Changes reach the disk when it is
// closed or replaced, or through the flush command; nothing writes it at shutdown.

// What ini_open does, for compiled code that calls it directly: a non-empty name flushes and
// replaces the current ini with the file of that name.
void IniFile_OpenGlobal(const char* name);

// The ini builtins, in their registration order; the file module registers them.
std::span<const BuiltinFunctionRecord> Ini_Builtins();
