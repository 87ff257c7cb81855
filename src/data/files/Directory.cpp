#include "data/files/Directory.h"

#include "platform/files/FileSystem.h"

#include <climits>
#include <string>

namespace {

// Makes the folder and every missing folder above it, from the outermost in; a relative path only
// below a first folder that exists. A path longer than the system takes is refused before anything
// is made.
bool CreateFolder(std::string path) {
    if (path.empty() || path.size() >= PATH_MAX) return false;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/" || platform::FileSystem_IsDirectory(path.c_str())) return true;
    if (path.find('/') == std::string::npos) return false;
    const bool absolute = path[0] == '/';
    for (size_t cut = path.find('/', 1), step = 0;; cut = path.find('/', cut + 1), ++step) {
        const bool last = cut == std::string::npos;
        if (!last) path[cut] = '\0';
        // Another writer may make the same folder between our test and our making it.
        const bool made = platform::FileSystem_IsDirectory(path.c_str()) ||
                          ((absolute || step > 0) && (platform::FileSystem_MakeDirectory(path.c_str()) ||
                                                      platform::FileSystem_IsDirectory(path.c_str())));
        if (last || !made) return made;
        path[cut] = '/';
    }
}

}  // namespace

bool Directory_Create(const char* path) { return path && CreateFolder(path); }

bool Directory_Exists(const char* path) { return path && platform::FileSystem_IsDirectory(path); }

bool Directory_Delete(const char* path) { return path && *path && platform::FileSystem_RemoveTree(path); }

void File_CreateDirectoryForFile(const char* path) {
    std::string folder = path ? path : "";
    size_t cut = folder.rfind('/');
    if (cut == std::string::npos) return;
    folder.resize(cut == 0 ? 1 : cut);
    CreateFolder(folder);
}
