#include "platform/files/DirectoryListing.h"

#include "platform/files/FileSystem.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

std::vector<DirectoryFile> DirectoryListing_PlainFiles(const char* folder) {
    std::vector<DirectoryFile> files;
    DIR* directory = opendir(folder);
    if (!directory) return files;
    const int folderFd = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        struct stat info;
        // Links are not followed: a link named like a packed file must not move its target.
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        // The mode bit rather than an access test: to a privileged user every file is writable.
        files.push_back({entry->d_name, (info.st_mode & S_IWUSR) != 0});
    }
    closedir(directory);
    return files;
}

std::vector<DirectoryEntry> DirectoryListing_Entries(const char* folder) {
    std::vector<DirectoryEntry> entries;
    DIR* directory = opendir(folder);
    if (!directory) return entries;
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    const size_t folderLength = path.size();
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        path.resize(folderLength);
        path += entry->d_name;
        uint32_t attributes = 0;
        if (FileSystem_Attributes(path.c_str(), &attributes)) entries.push_back({entry->d_name, attributes});
    }
    closedir(directory);
    return entries;
}

}  // namespace platform
