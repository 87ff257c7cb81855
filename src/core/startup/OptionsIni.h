#pragma once

#include <string>

class IniFile;

// "options.ini" beside the game file: a few start-up settings that the command line may override.

// Applies the keys: first the extension keys of every section and the "Windows" keys, then the
// "DEFAULT" keys. Writes g_RunnerSettings.
void Runner_ApplyOptionsIni(const IniFile& ini);

// The ini's path for a game file: everything after the last '/' (else the last '\') replaced by
// "/options.ini"; the empty text for a path without either.
std::string OptionsIni_PathFor(const std::string& gameFilePath);

// Logs the path, and when the file exists loads it and applies it. The file stays loaded for the
// rest of the run.
void OptionsIni_LoadBeside(const std::string& gameFilePath);

// The loaded "options.ini", or null when there was none.
const IniFile* OptionsIni_Get();
