#pragma once

// Folder services of the file sandbox. Paths are used as given: callers resolve names first.

// Creates the folder and every missing parent; true when the folder exists afterwards because it
// was there or was made here. A relative name without any '/' that is no folder yet gives false.
bool Directory_Create(const char* path);

// The path exists and is a folder.
bool Directory_Exists(const char* path);

// Deletes the folder with everything in it. Symbolic links inside are deleted as links and never
// followed, and a path that is itself a link is refused, so nothing outside the folder is touched.
// False at the first entry that cannot be deleted.
bool Directory_Delete(const char* path);

// Creates every missing folder on the way to the folder that would hold the file.
void File_CreateDirectoryForFile(const char* path);
