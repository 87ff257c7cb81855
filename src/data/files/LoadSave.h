#pragma once

#include <cstdio>
#include <string>

// The file sandbox. A script's file name is read from the game's own folder or the save area and
// written only to the save area; names outside them are refused unless the allow-lists (see
// LoadSaveAllowList.h) or the sandbox switch (SavePaths.h) let them through. Resolved paths are
// absolute and folded, and resolving a resolved path gives the same path.

// The path at which a name is read from the game's side, written into out (capacity bytes with
// the terminator). 0, with the empty text for a refused or empty name; -1 for a missing name.
int LoadSave_ResolveBundlePath(char* out, int capacity, const char* name);

// The path at which a name is written and read in the save area. 0, with the empty text for a
// refused name (the console says why); -1 for a missing or empty name. A path that would not fit
// in out is refused.
int LoadSave_ResolveSavePath(char* out, int capacity, const char* name);

// The two resolutions without a capacity: the save-area path of a name, and the path at which an
// existing file of that name is read (the save area's copy first, then the game's). The empty text
// for a missing, empty or refused name, and for a file found in neither place.
std::string LoadSave_SavePath(const char* name);
std::string LoadSave_ExistingPath(const char* name);

// The path, unchanged, is a file that opens for reading; a folder does not count.
bool LoadSave_FileExists(const char* path);
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);

// The whole file at the unchanged path in one memory-manager block, followed by one zero byte,
// which the caller frees. Null when it cannot be read whole (size then untouched); size may be
// null.
char* LoadSave_ReadFile(const char* path, int* size);
char* LoadSave_ReadBundleFile(const char* name, int* size);
char* LoadSave_ReadSaveFile(const char* name, int* size);

// Receives a whole-file block (null when the file could not be read, with size 0), its size and
// the user data, on a worker thread. The block is the callback's to free.
using LoadSaveReadCallback = void (*)(char* block, int size, void* userData);

// Reads a file from the game's side on a worker job. The name is resolved now, on the caller's
// thread. False for a missing name or callback, or when the job manager refused the job.
bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback, void* userData);

// Writes a whole file into the save area, creating its folders. The old file is replaced in one
// step, never left half-written.
bool LoadSave_WriteSaveFile(const char* name, const void* bytes, int size);

// Deletes the file at the name's save-area path.
bool LoadSave_DeleteSaveFile(const char* name);

// Opens the unchanged path with a stream mode such as "rb" or "wb"; no resolution.
FILE* LoadSave_OpenFile(const char* path, const char* mode);
