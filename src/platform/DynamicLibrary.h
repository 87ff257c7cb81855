#pragma once

#include <string>

namespace platform {

// Native libraries loaded at run time. A library is loaded by its absolute path only, never through
// the system's search, with every symbol bound at once and none shared with later libraries.

// Null on failure, with the loader's reason in *error.
void* DynamicLibrary_Open(const char* absolutePath, std::string* error);
// The address of an exported symbol, or null.
void* DynamicLibrary_Symbol(void* library, const char* name);
void DynamicLibrary_Close(void* library);

}  // namespace platform
