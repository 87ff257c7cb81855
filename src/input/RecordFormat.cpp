/*
 * Opens a plain file, works out from its size how many whole blocks it holds, and hands them out
 * one by one in file order.
 */
#include "input/RecordFormat.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RecordFileReader::Open RecordFileReader::OpenFile(const char* path) {
    Close();
    error_.clear();
    fd_ = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return Open::CannotOpen;
    }
    struct stat info = {};
    if (fstat(fd_, &info) != 0) {
        // Taken before Close, whose own close call may change errno.
        error_ = std::strerror(errno);
        Close();
        return Open::CannotOpen;
    }
    if (!S_ISREG(info.st_mode)) {
        Close();
        return Open::NotAFile;
    }
    blocks_ = int64_t(info.st_size) / RECORD_FILE_BLOCK_SIZE;
    rest_ = int64_t(info.st_size) % RECORD_FILE_BLOCK_SIZE;
    return Open::Opened;
}

void RecordFileReader::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    blocks_ = rest_ = 0;
}

bool RecordFileReader::Next(uint8_t* block) {
    if (fd_ < 0) return false;
    size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop gathers pieces until the block is
    // full; a call interrupted by a signal is tried again.
    while (got < size_t(RECORD_FILE_BLOCK_SIZE)) {
        const ssize_t n = read(fd_, block + got, size_t(RECORD_FILE_BLOCK_SIZE) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}
