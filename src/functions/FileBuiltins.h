#pragma once

// The file module: scripts open up to 31 text files and, apart from them, up to 31 binary files
// by handle (1 to 31); each handle holds its file whole in memory, read at open and written back
// at close.

// Empties both handle tables and registers the builtins of the file module: text and binary
// files, file names, folders and searches, and ini files.
void File_Init();

// Shutdown: binary files still open are closed and written back; text files still open are
// dropped without being written.
void File_CloseAll();
