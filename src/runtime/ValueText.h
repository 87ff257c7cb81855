#pragma once

#include "runtime/VMString.h"

#include <cstddef>

struct RValue;
struct TVObjectBase;

// A growing text in a memory-manager block, kept zero-terminated. Start from all zero; the owner
// frees `start` with VM_Free.
struct TextOutput {
    char* position;
    char* start;
    size_t capacity;
};

// A text being built, freed also when a report unwinds through its builder.
struct OwnedText {
    TextOutput text = {};
    OwnedText() = default;
    ~OwnedText() { VM_Free(text.start); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
};

// Appends the text form of a value, as builtins show values: reals "%lld" when whole and "%.2f"
// otherwise, arrays as "[ a,b ]" with their strings quoted, structs through their toString. Arrays and
// structs that are already being written give a quoted recursion warning instead.
void Value_AppendText(TextOutput* output, const RValue* value);

// Appends "function", and a blank and the function's name when the method has a name.
void Method_ToString(TextOutput* output, const TVObjectBase* method);

// Appends a plain text. Growth doubles the capacity, or makes it the needed size plus 1 when more.
void Text_AppendChecked(TextOutput* output, const char* text);

// A struct's own text written by native code (its toString): while it lives, the writer counts as
// a nested conversion inside a container, so that strings are quoted and the recursion guard is
// kept, or started afresh when no conversion was under way.
class TextContainerScope {
public:
    TextContainerScope();
    ~TextContainerScope();
    TextContainerScope(const TextContainerScope&) = delete;
    TextContainerScope& operator=(const TextContainerScope&) = delete;
};

// The containers being turned into text, for the recursion warnings: a sorted set that the
// outermost Value_AppendText empties. Add answers the position that Remove takes back.
int Value_TextVisited_Add(const void* container);
bool Value_TextVisited_Contains(const void* container);
void Value_TextVisited_Remove(int position, const void* container);
