#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// zip_unzip, zip_unzip_async, zip_create, zip_add_file and zip_save, for the file module's
// registrar.
std::span<const BuiltinFunctionRecord> Zip_Builtins();
