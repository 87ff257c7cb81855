#pragma once

#include <string>

struct GameDataChunk;

// The least of the extension services that start-up calls, until extension packages and their
// libraries can be loaded.

// Tries the listed library files for the export and calls it with the argument. The files are
// looked for in the game's folder only, never in the writable save area, where anything could
// have put a library. No library can be loaded yet, so none is ever found: "Failed to initialized
// extension, tried files: %s." on the debug console.
void Extension_CallPreGraphicsInit(const char* files, const char* exportName, const char* argument);

// The "EXTN" chunk of the header pass: the extension packages, then their libraries. The packages
// are not read yet.
void Extension_LoadPackages(GameDataChunk& chunk);
void Extension_LoadLibraries();

// Initialises the loaded extensions at game start; true, as none can be loaded yet.
bool Extension_Initialize();
