#pragma once

// Writes a printf-style line of at most 1023 bytes (longer text is cut) to the debug console.
// Extensions reach it through the runner interface.
void Console_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
