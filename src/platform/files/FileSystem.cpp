#include "platform/files/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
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

// The part of a temporary's name after the target's: ".tmp-<pid>-<n>".
constexpr char kTemporaryMark[] = ".tmp-";

// Opens a fresh file beside the target under a name no other writer uses; the mode is the one a
// plain create would give, so a replaced save keeps the permissions the user expects.
int OpenTemporaryBeside(const std::string& path, std::string* temporaryPath) {
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "%s%ld-%u", kTemporaryMark, long(getpid()), s_counter.fetch_add(1));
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

// A run of decimal digits at the start of the text, read as a number no larger than the limit;
// false for no digits or a larger number. The text moves past the digits.
bool TakeNumber(std::string_view* text, unsigned long limit, unsigned long* number) {
    size_t digits = 0;
    *number = 0;
    while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9') {
        *number = *number * 10 + unsigned((*text)[digits] - '0');
        if (*number > limit) return false;
        ++digits;
    }
    text->remove_prefix(digits);
    return digits > 0;
}

// The pid of a temporary's name, "<name>.tmp-<pid>-<n>" with a name that is not empty and both
// numbers in the range the writer prints them in; 0 for any other name.
pid_t TemporaryWriter(std::string_view name) {
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + std::strlen(kTemporaryMark));
    unsigned long pid = 0, counter = 0;
    if (!TakeNumber(&rest, INT_MAX, &pid) || pid == 0 || rest.empty() || rest.front() != '-') return 0;
    rest.remove_prefix(1);
    if (!TakeNumber(&rest, UINT_MAX, &counter) || !rest.empty()) return 0;
    return pid_t(pid);
}

bool IsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// Deep enough for any save area; the bound keeps a pathological tree from using up descriptors.
constexpr int kMostTemporaryDepth = 32;

int RemoveStaleTemporaries(int folder, int depth) {
    std::vector<std::string> names;
    if (!FolderNames(folder, &names)) return 0;
    int removed = 0;
    for (const std::string& name : names) {
        struct stat info;
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode) && depth < kMostTemporaryDepth) {
            int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            removed += RemoveStaleTemporaries(child, depth + 1);
            close(child);
            continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
        const pid_t writer = TemporaryWriter(name);
        if (writer != 0 && !IsRunning(writer) && unlinkat(folder, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int FileSystem_RemoveStaleTemporaries(const char* folder) {
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    const int removed = RemoveStaleTemporaries(descriptor, 0);
    close(descriptor);
    return removed;
}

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
