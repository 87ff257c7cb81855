#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The process's current directory, without a final '/' unless it is the root; the empty text
// when it cannot be read.
std::string FileSystem_CurrentDirectory();

// Something exists at the path itself; a symbolic link counts even when it points nowhere.
bool FileSystem_EntryExists(const char* path);

// The path exists, after following links, and is a folder.
bool FileSystem_IsDirectory(const char* path);

// The path itself is a folder; a link to a folder does not count.
bool FileSystem_IsRealDirectory(const char* path);

// The canonical path with every link resolved; false when any part of it is missing or
// unreadable, or the link chain is broken.
bool FileSystem_RealPath(const char* path, std::string* out);

// Why a path cannot be read whole as a plain file, links followed.
enum class FileProblem { None, Missing, NotAFile, NotReadable };
FileProblem FileSystem_CheckPlainFile(const char* path);

// Creates one folder whose parent exists; false when it was not created (also when it exists).
bool FileSystem_MakeDirectory(const char* path);

// Removes a file or link; never a folder.
bool FileSystem_RemoveFile(const char* path);

// The attribute bits that scripts test.
enum FileAttribute : uint32_t {
    FILE_ATTRIBUTE_READONLY = 1,   // its owner may not write it
    FILE_ATTRIBUTE_HIDDEN = 2,     // its name starts with '.'
    FILE_ATTRIBUTE_SYSTEM = 4,     // neither a plain file nor a folder: a device, pipe or socket
    FILE_ATTRIBUTE_DIRECTORY = 16,
};

// The attributes of what the path leads to, links followed; false when it cannot be examined.
bool FileSystem_Attributes(const char* path, uint32_t* attributes);

// Removes the folder and everything in it, depth first; the first failure stops the walk. Links
// met inside are removed as links: nothing outside the folder is ever touched. A path that is
// itself a link, or no folder, is refused.
bool FileSystem_RemoveTree(const char* path);

// Replaces the file at the path with the bytes as one step: they go to a new file in the same
// folder, reach the disk, and only then take the name, so a crash or a full disk leaves either
// the old file or the new one and never a part of either. A link at the path is replaced, not
// followed.
bool FileSystem_WriteFileReplacing(const char* path, const void* bytes, size_t size);

// Removes what replacing writes left behind in the folder and the folders inside it when their
// process ended between making the temporary file and renaming it: plain files named
// "<name>.tmp-<pid>-<n>" whose pid names no running process. Nothing else is touched, links are
// not followed, and files of a writer still running stay. How many were removed.
int FileSystem_RemoveStaleTemporaries(const char* folder);

}  // namespace platform
