#pragma once

#include <cstdint>

// Calls into a native function by its argument shape: up to 4 arguments, each a double or a text,
// or 5 to 16 doubles, with a double or a text result. Every shape is a real function type, so each
// argument travels in the register or stack slot its type takes.

inline constexpr int NATIVE_MAX_MIXED = 4;
inline constexpr int NATIVE_MAX_ARGUMENTS = 16;

// One argument as both of its possible native forms; the shape picks one.
struct NativeSlot {
    double real;
    const char* text;
};

struct NativeResult {
    double real = 0;
    const char* text = nullptr;
};

// textBits: bit i set when argument i is a text (count at most 4). False for a shape that does not
// exist (more than 4 with a text, or more than 16).
bool NativeCall(void* entry, int count, uint32_t textBits, bool textResult, const NativeSlot* slots, NativeResult* out);
