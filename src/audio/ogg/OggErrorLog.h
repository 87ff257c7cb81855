#pragma once

#include "runtime/threads/Mutex.h"

#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Errors a decoding thread collects for the main thread to log: each line is formatted into at
// most 255 characters and appended to the text (as much as fits) under the owner's lock.
struct OggErrorLog {
    char text[2048] = {};
    bool flag = false;

    void Add(Mutex* lock, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
    // Logs "Error (thread index %d): " and the text, and clears both. Under the lock.
    void Flush(Mutex* lock, int32_t index);
};

// How a decoding thread sleeps between passes: until woken for a command or the stop request, or
// at most the time given.
struct OggWake {
    std::mutex mutex;
    std::condition_variable condition;
    bool woken = false;

    void Wake() {
        {
            std::lock_guard<std::mutex> held(mutex);
            woken = true;
        }
        condition.notify_one();
    }

    // A negative time waits for a wake alone.
    void Wait(int64_t microseconds) {
        std::unique_lock<std::mutex> held(mutex);
        if (microseconds < 0) {
            condition.wait(held, [this] { return woken; });
        } else if (microseconds > 0) {
            condition.wait_for(held, std::chrono::microseconds(microseconds), [this] { return woken; });
        }
        woken = false;
    }
};
