#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// buffer_save_async, buffer_load_async and the three group builtins, for the buffer module's
// registrar.
std::span<const BuiltinFunctionRecord> AsyncSaveLoad_Builtins();
