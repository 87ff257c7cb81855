#pragma once

#include "runtime/values/VMString.h"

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

// A text output that frees its block when it goes, also when a report unwinds through the code
// that builds it.
struct OwnedTextOutput {
    TextOutput text = {};
    OwnedTextOutput() = default;
    ~OwnedTextOutput() { VM_Free(text.start); }
    OwnedTextOutput(const OwnedTextOutput&) = delete;
    OwnedTextOutput& operator=(const OwnedTextOutput&) = delete;
};

// Appends the text form of a value, as builtins show values: reals "%lld" when whole and "%.2f"
// otherwise, arrays as "[ a,b ]" with their strings quoted, structs through their toString. Arrays and
// structs that are already being written give a quoted recursion warning instead.
void Value_AppendText(TextOutput* output, const RValue* value);

// Value_AppendText for an element or member of a container: strings come quoted.
void Value_AppendContainedText(TextOutput* output, const RValue* value);

// Appends "function", and a blank and the function's name when the method has a name.
void Method_ToString(TextOutput* output, const TVObjectBase* method);

// Appends a plain text. Growth doubles the capacity, or makes it the needed size plus 1 when more.
void Text_AppendChecked(TextOutput* output, const char* text);

// The containers being turned into text, for the recursion warnings: a sorted set that the
// outermost Value_AppendText empties. Add answers the position that Remove takes back.
int Value_TextVisited_Add(const void* container);
bool Value_TextVisited_Contains(const void* container);
void Value_TextVisited_Remove(int position, const void* container);
