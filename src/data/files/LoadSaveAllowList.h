#pragma once

#include <atomic>

// The lists through which a path outside the sandbox may still be read or written: files the
// user picked in a dialog, folders an extension or a save option named. Entries are pushed at
// the head on the main thread and never removed; resolvers on worker threads walk the list at
// the same time, which is safe because an entry is complete before it is linked.

struct LoadSaveAllowEntry {
    LoadSaveAllowEntry* next;
    char* path;  // folded absolute form, owned
    bool isDirectory;
};

struct LoadSaveAllowList {
    std::atomic<LoadSaveAllowEntry*> head{nullptr};
};

LoadSaveAllowList* LoadSave_ReadAllowList();
LoadSaveAllowList* LoadSave_WriteAllowList();

// The path lies inside one of the list's folders (case-sensitive, ending at a separator).
bool LoadSave_IsUnderAllowedDirectory(const LoadSaveAllowList* list, const char* path);

// As above, or the path is one of the list's files, ignoring letter case.
bool LoadSave_IsPathAllowed(const LoadSaveAllowList* list, const char* path);

// Pushes an entry without any check and returns the entry's copy of the path. The path is kept
// in its absolute folded form, the form in which resolved names are compared with it.
const char* LoadSave_AddAllowEntry(LoadSaveAllowList* list, const char* path, bool isDirectory);
