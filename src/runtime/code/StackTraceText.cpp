/*
 * Formats one stack frame into the caller's buffer, dropping what does not fit.
 */
#include "runtime/code/StackTraceText.h"

#include <cstdint>

size_t StackTrace_FormatFrame(const StackTraceFrame& frame, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    size_t length = 0;
    const auto put = [&](char c) {
        // Keeps one byte for the terminator: a capacity of 4 takes 3 characters.
        if (length + 1 < capacity) out[length++] = c;
    };
    for (const char* c = frame.name; c && *c; ++c) put(*c);
    if (frame.line >= 0) {
        put(':');
        // Computed in 64 bits: the last line number of 32 bits has no successor there.
        const int64_t number = int64_t(frame.line) + 1;
        char digits[12];
        int count = 0;
        // Yields the lowest digit first, so the digits are put out in reverse.
        for (int64_t rest = number; rest > 0; rest /= 10) digits[count++] = char('0' + rest % 10);
        while (count > 0) put(digits[--count]);
    }
    out[length] = '\0';
    return length;
}
