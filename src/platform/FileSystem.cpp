/*
 * Answers questions about paths and replaces whole files with POSIX calls. A replacing write has a
 * fixed order: a temporary file is created beside the target, filled, flushed, closed and renamed
 * over it, so that readers find either the old contents or the new.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string FileSystem_CurrentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

bool FileSystem_EntryExists(const char* path) {
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as an entry.
    return lstat(path, &info) == 0;
}

bool FileSystem_IsDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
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

// Opens a fresh file beside the target under a name no other writer uses; the mode is the one a
// plain create would give, so a replaced save keeps the permissions the user expects.
int OpenTemporaryBeside(const std::string& path, std::string* temporaryPath) {
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        // The process id separates processes and the atomic counter separates threads and attempts
        // within one.
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", long(getpid()), s_counter.fetch_add(1));
        *temporaryPath = path + suffix;
        int fd = open(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors would repeat.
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
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped.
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
    // close stands first so that the descriptor is released even after a failed write.
    written = close(fd) == 0 && written;
    // The temporary file shares the target's folder, as rename cannot cross file systems.
    if (written && rename(temporaryPath.c_str(), path) == 0) return true;
    unlink(temporaryPath.c_str());
    return false;
}

}  // namespace platform
