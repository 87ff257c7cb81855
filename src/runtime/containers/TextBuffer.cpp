/*
 * Builds text in a C-heap block that grows as pieces are added. A value is first rendered into a
 * temporary VM block, then copied behind the existing text. Running out of memory or of the 32-bit
 * size range ends the process, so callers have no failure to check.
 */
#include "runtime/containers/TextBuffer.h"

#include "runtime/values/VMString.h"
#include "runtime/values/ValueText.h"

#include <cstdlib>
#include <cstring>

char* TextBuffer_Reserve(TextBuffer* buffer, int32_t extra) {
    const int64_t needed = static_cast<int64_t>(buffer->length) + extra;
    if (needed > buffer->capacity) {
        int64_t grown = static_cast<int64_t>(buffer->capacity ? buffer->capacity : extra) * 3 / 2;
        // With capacity 100 and length 90, 20 more bytes need 110 and give 150; 200 more need 290,
        // which 150 cannot hold, and give 435.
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

void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value) {
    // The value's text is built in a block of its own, released also when a struct's toString raises.
    struct OwnedOutput {
        TextOutput output{};
        ~OwnedOutput() { VM_Free(output.start); }
    } text;
    Value_AppendText(&text.output, value);
    const size_t length = text.output.start ? static_cast<size_t>(text.output.position - text.output.start) : 0;
    if (length >= static_cast<size_t>(INT32_MAX)) std::abort();
    // The extra byte is for the terminator. It is not counted in length, so the next append writes
    // over it.
    char* at = TextBuffer_Reserve(buffer, static_cast<int32_t>(length) + 1);
    if (length) std::memcpy(at, text.output.start, length);
    at[length] = '\0';
    buffer->length += static_cast<int32_t>(length);
}

void TextBuffer_Free(TextBuffer* buffer) {
    std::free(buffer->text);
    *buffer = TextBuffer{};
}
