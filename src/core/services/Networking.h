#pragma once

struct GameDataChunk;

// The extension services that start-up and game end call.

// The "PreGraphicsInitFile" hook of "options.ini": the first of the listed library files found in
// the game's folder (never the writable save area) has the export called with the argument.
void Extension_CallPreGraphicsInit(const char* files, const char* exportName, const char* argument);

// The "EXTN" chunk of the header pass: the extension packages, then their libraries.
void Extension_LoadPackages(GameDataChunk& chunk);
void Extension_LoadLibraries();

// Runs the extensions' initialisation functions at game start; false after a reported failure.
bool Extension_Initialize();
// Runs their finalisation functions at game end.
void Extension_Finalize();
