#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The file module's builtins on whole files, folders, file names, searches, the command line and
// the environment. Tests and searches look in the save area and on the game's side; changes
// happen only in the save area.

// Ends the active file search, if any.
void FileSystem_EndSearch();

// The builtins, in their registration order; the file module registers them.
std::span<const BuiltinFunctionRecord> FileSystem_Builtins();
