#pragma once

#include <cstdint>

struct RValue;

// The arguments of a compiled script that reads them by position: pointers to its own copies of
// what was passed, padded with undefined up to the number of arguments it names. One memory block
// holds the pointer array followed by the values.
struct ScriptArgs {
    int32_t count;
    RValue** args;
};

// Builds max(passed, named) arguments; the first `passed` are copies of `args` (taking references).
void ScriptArgs_Build(ScriptArgs* vector, int32_t passed, int32_t named, RValue** args);
// Releases every value and frees the block.
void ScriptArgs_Free(ScriptArgs* vector);
