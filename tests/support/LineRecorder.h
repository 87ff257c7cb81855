/*
 * Appends each formatted console message to one string under a mutex, so that tests can search or
 * copy the output while other threads still write.
 */
#pragma once

#include "runtime/diagnostics/Console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

// Keeps every console line, from any thread.
class LineRecorder final : public tagIConsole {
public:
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        // Formatting uses a stack buffer outside the lock; vsnprintf cuts longer messages to 4095
        // characters.
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::lock_guard lock(mutex_);
        text_ += text;
        return 0;
    }
    bool Has(const std::string& wanted) {
        std::lock_guard lock(mutex_);
        return text_.find(wanted) != std::string::npos;
    }
    std::string Text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::mutex mutex_;
    std::string text_;
};
