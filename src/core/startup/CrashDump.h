#pragma once

#include "platform/CrashReport.h"

// Crash reports of runs started with -minidump, -fullminidump or -headless. A fault that nothing
// handles prints the script call stack, writes a text report "<uuid>.dmp" when the minidump flag
// is set, and ends the process with exit code 1; so does a C++ exception that nothing catches.
// Everything the report needs is prepared beforehand: after the fault only signal-safe calls run.

// Installs the fault filter and the terminate handler, and prepares the report.
void Win32_InstallCrashHandlers();
// Prepares the report anew from the settings and the save area as they are now (a new file name
// each time): the minidump folder, else the save prefix, else the temporary folder. Does nothing
// until the handlers are installed.
void Win32_PrepareMinidump();

// The filter: the script call stack, the report, "Exception happened code=... address=...", then
// exit code 1. Signal-safe.
[[noreturn]] void Win32_UnhandledExceptionFilter(const platform::CrashInfo& info);
// "Error type <kind> at <file> line <line> in <module>" on standard output, then exit code 1.
[[noreturn]] void Win32_RuntimeCheckFailed(int kind, const char* file, int line, const char* module);
// Writes the prepared report of the fault (with none, of the process as it is): the signal, the
// fault address, the native back-trace, the script call stack and, with -fullminidump, the memory
// map. Says on standard output whether it was made and where. False when the file could not be
// made or written. Signal-safe.
bool Win32_WriteMinidump(const platform::CrashInfo* info);
