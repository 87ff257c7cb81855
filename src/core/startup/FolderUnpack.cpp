#include "core/startup/FolderUnpack.h"

#include "platform/files/DirectoryListing.h"
#include "platform/files/FileMove.h"
#include "platform/files/FileSystem.h"

#include <algorithm>

namespace {
constexpr size_t kLongestName = 2048;

// Each folder on the way is made when missing; an existing folder is no error, but a link or a
// file in its place stops the move, because a link could lead out of the working folder.
bool MakeFoldersOnTheWay(const std::string& path) {
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (platform::FileSystem_IsRealDirectory(folder.c_str())) continue;
        if (!platform::FileSystem_MakeDirectory(folder.c_str())) return false;
    }
    return true;
}

}  // namespace

std::string FolderUnpack_PathFor(const std::string& name) {
    if (name.empty() || name.size() > kLongestName || name[0] == '.') return std::string();
    if (name.find('@') == std::string::npos || name.front() == '@' || name.back() == '@') return std::string();
    std::string path;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('@', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::string();
        if (!path.empty()) path += '/';
        path += part;
        start = end + 1;
    }
    return path;
}

void Runner_UnpackFolders() {
    for (const platform::DirectoryFile& file : platform::DirectoryListing_PlainFiles(".")) {
        if (!file.writable) continue;
        const std::string path = FolderUnpack_PathFor(file.name);
        if (path.empty()) continue;
        if (MakeFoldersOnTheWay(path)) platform::FileMove_NoReplace(file.name.c_str(), path.c_str());
    }
}
