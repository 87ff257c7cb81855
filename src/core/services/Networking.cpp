#include "core/services/Networking.h"

#include "runtime/diagnostics/Console.h"

void Extension_CallPreGraphicsInit(const char* files, const char* /*exportName*/, const char* /*argument*/) {
    g_DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", files);
}

void Extension_LoadPackages(GameDataChunk& /*chunk*/) {}

void Extension_LoadLibraries() {}

bool Extension_Initialize() { return true; }
