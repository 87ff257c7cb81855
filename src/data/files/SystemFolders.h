#pragma once

#include <string>

// The folders that the system names for the process: its temporary folder and its current one.

// Fixes the temporary folder for the life of the process, once at start-up: $TMPDIR when it holds
// an absolute path, else "/tmp", always ending with '/'.
void File_InitTempDirectory();
// A copy of the temporary folder (temp_directory); empty before it is fixed.
std::string File_GetTempDirectory();

// The process's current folder, without a final '/' unless it is the root; empty when it cannot
// be read.
std::string File_GetCurrentDirectory();
