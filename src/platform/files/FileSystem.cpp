#include "platform/files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {

std::string FileSystem_CurrentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

bool FileSystem_EntryExists(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

bool FileSystem_IsDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

FileProblem FileSystem_CheckPlainFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return errno == ENOENT || errno == ENOTDIR ? FileProblem::Missing : FileProblem::NotReadable;
    // Folders, pipes, sockets and devices: a pipe would block its reader for ever.
    if (!S_ISREG(info.st_mode)) return FileProblem::NotAFile;
    return access(path, R_OK) == 0 ? FileProblem::None : FileProblem::NotReadable;
}

bool FileSystem_IsRealDirectory(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSystem_RealPath(const char* path, std::string* out) {
    char* resolved = realpath(path, nullptr);
    if (!resolved) return false;
    *out = resolved;
    std::free(resolved);
    return true;
}

bool FileSystem_MakeDirectory(const char* path) { return mkdir(path, 0777) == 0; }

bool FileSystem_RemoveFile(const char* path) { return unlink(path) == 0; }

namespace {

uint32_t AttributesOf(const char* name, const struct stat& info) {
    uint32_t attributes = 0;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (!S_ISREG(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    }
    return attributes;
}

// The names in an open folder but "." and "..", read before anything in it changes.
bool FolderNames(int folder, std::vector<std::string>* names) {
    int listing = dup(folder);
    DIR* directory = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!directory) {
        if (listing >= 0) close(listing);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
    }
    const bool complete = errno == 0;
    closedir(directory);
    return complete;
}

// Every step is taken relative to an open folder and without following links, so that no link,
// not even one made while the walk runs, can lead it outside.
bool RemoveContents(int folder) {
    std::vector<std::string> names;
    if (!FolderNames(folder, &names)) return false;
    for (const std::string& name : names) {
        struct stat info;
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (!S_ISDIR(info.st_mode)) {
            if (unlinkat(folder, name.c_str(), 0) != 0) return false;
            continue;
        }
        int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) return false;
        const bool emptied = RemoveContents(child);
        close(child);
        if (!emptied || unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return false;
    }
    return true;
}

// Opens a fresh file beside the target under a name no other writer uses; the mode is the one a
// plain create would give, so a replaced save keeps the permissions the user expects.
int OpenTemporaryBeside(const std::string& path, std::string* temporaryPath) {
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", long(getpid()), s_counter.fetch_add(1));
        *temporaryPath = path + suffix;
        int fd = open(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        size -= size_t(written);
    }
    return true;
}

}  // namespace

bool FileSystem_WriteFileReplacing(const char* path, const void* bytes, size_t size) {
    std::string temporaryPath;
    int fd = OpenTemporaryBeside(path, &temporaryPath);
    if (fd < 0) return false;
    bool written = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && rename(temporaryPath.c_str(), path) == 0) return true;
    unlink(temporaryPath.c_str());
    return false;
}

bool FileSystem_Attributes(const char* path, uint32_t* attributes) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    const char* slash = std::strrchr(path, '/');
    *attributes = AttributesOf(slash ? slash + 1 : path, info);
    return true;
}

bool FileSystem_RemoveTree(const char* path) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    const bool emptied = RemoveContents(folder);
    close(folder);
    return emptied && rmdir(path) == 0;
}

}  // namespace platform
