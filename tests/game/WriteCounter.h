#pragma once

// Counts the writes of one file of a folder (every close of the file after writing) through
// inotify, so a test sees how often the game saved it.
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

class WriteCounter {
public:
    WriteCounter(const std::string& folder, std::string file) : file_(std::move(file)) {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~WriteCounter() {
        if (fd_ >= 0) close(fd_);
    }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The writes since the last call.
    int Take() {
        int writes = 0;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && file_ == event->name) ++writes;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    std::string file_;
    int fd_ = -1;
};
