#pragma once

#include <string>

// Why a native library file would not load, told from its bytes: a missing or unreadable file, a
// Windows library (checked as one, with its machine type), or a library for another machine. The
// empty text when the file looks loadable here (a 64-bit x86 ELF object).
std::string DLL_DiagnoseFile(const std::string& path);
