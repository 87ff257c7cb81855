#pragma once

#include <cstdint>

// The byte format of a rollback game state: little-endian fields with no padding, texts as UTF-8
// with a zero byte. A value is its kind word and a payload by kind; objects reachable along
// several paths are written once and referred to by number afterwards.

// The object header that starts an array or a non-instance object.
enum RollbackReferenceKind : uint8_t {
    ROLLBACK_REF_NEW = 0,       // first occurrence: int32 id, then the body
    ROLLBACK_REF_EARLIER = 1,   // int32 id of an object written before in this state
    ROLLBACK_REF_ROOT = 2,      // the instance whose record is being written
    ROLLBACK_REF_ANONYMOUS = 3, // a new object without id (only for a missing array)
};

// The deepest nesting of values the writer writes and the reader takes: each level costs a few
// stack frames, and a state nested deeper than this is no game's.
inline constexpr int32_t kRollbackMaxNesting = 1000;

// Function indices of compiled scripts in a method record start here.
inline constexpr int32_t kRollbackScriptIndexBase = 100000;
