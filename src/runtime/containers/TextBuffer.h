#pragma once

#include <cstdint>

struct RValue;

// A growable text for building messages and listings. Its text is a C-heap block, not a
// memory-manager one: only TextBuffer_Reserve and TextBuffer_Free may touch it.
struct TextBuffer {
    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};

// Makes room for extra more bytes (the caller counts any terminator it writes) and answers where
// they go; the caller then adds what it wrote to length. Capacity grows by half again, or to one
// and a half times what is needed when that is more.
char* TextBuffer_Reserve(TextBuffer* buffer, int32_t extra);

// Appends the text form of a value, as builtins show it, and keeps the text zero-terminated.
void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value);

void TextBuffer_Free(TextBuffer* buffer);
