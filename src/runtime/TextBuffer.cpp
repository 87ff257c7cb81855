/*
 * Grows a heap text by half or more at a time, so that repeated appends seldom reallocate.
 * Reserving leaves the length alone; the caller advances it after writing.
 */
#include "runtime/TextBuffer.h"

#include <cstdlib>

char* TextBuffer_Reserve(TextBuffer* buffer, int32_t extra) {
    const int64_t needed = static_cast<int64_t>(buffer->length) + extra;
    if (needed > buffer->capacity) {
        int64_t grown = static_cast<int64_t>(buffer->capacity ? buffer->capacity : extra) * 3 / 2;
        // With capacity 100 and length 90, 20 more gives 150, but 200 more needs 290 and gives
        // 435.
        if (grown < needed) grown = needed * 3 / 2;
        if (needed > INT32_MAX) std::abort();
        if (grown > INT32_MAX) grown = INT32_MAX;
        char* text = static_cast<char*>(std::realloc(buffer->text, static_cast<size_t>(grown)));
        if (!text) std::abort();
        buffer->text = text;
        buffer->capacity = static_cast<int32_t>(grown);
    }
    return buffer->text + buffer->length;
}

void TextBuffer_Free(TextBuffer* buffer) {
    std::free(buffer->text);
    *buffer = TextBuffer{};
}
