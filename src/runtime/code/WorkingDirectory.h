#pragma once

// The folder of the game file, ending with its separator; the base of the file sandbox and the
// value of working_directory. Empty until the game file is known.
const char* Runner_GetWorkingDirectory();

// Takes the folder from the game file's path: everything up to and including the last '/', else
// the last '\\', else nothing. Logs it on the start-up log.
void Runner_SetWorkingDirectory(const char* gameFilePath);

// Forgets the folder, as when the game that set it has ended.
void Runner_ClearWorkingDirectory();
