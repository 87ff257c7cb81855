/*
 * Creates, tests and removes folders through the platform layer. CreateFolder recurses up the path
 * to a folder that exists, then makes the absent ones on the way back down.
 */
#include "data/Directory.h"

#include "platform/FileSystem.h"

#include <string>

namespace {

bool CreateFolder(std::string path) {
    if (path.empty()) return false;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/" || platform::FileSystem_IsDirectory(path.c_str())) return true;
    size_t cut = path.rfind('/');
    // A single name without a slash has no parent to recurse to, so it succeeds only if it already
    // exists.
    if (cut == std::string::npos) return false;
    // Another writer may make the same folder between the test above and ours.
    return CreateFolder(path.substr(0, cut == 0 ? 1 : cut)) &&
           (platform::FileSystem_MakeDirectory(path.c_str()) ||
            platform::FileSystem_IsDirectory(path.c_str()));
}

}  // namespace

bool Directory_Create(const char* path) { return path && CreateFolder(path); }

bool Directory_Exists(const char* path) { return path && platform::FileSystem_IsDirectory(path); }

// An empty path is refused before the recursive removal.
bool Directory_Delete(const char* path) { return path && *path && platform::FileSystem_RemoveTree(path); }

void File_CreateDirectoryForFile(const char* path) {
    std::string folder = path ? path : "";
    size_t cut = folder.rfind('/');
    if (cut == std::string::npos) return;
    // For "/a.txt" the cut is 0, and the root slash is kept as the folder.
    folder.resize(cut == 0 ? 1 : cut);
    CreateFolder(folder);
}
