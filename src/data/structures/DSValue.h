#pragma once

#include "runtime/values/Value.h"
#include "runtime/values/ValueCompare.h"

#include <cstdint>

// The rules that every data structure shares: how values are held in slots, the comparison
// precision, and the marks that name nested maps and lists.

// Structure type numbers, as `ds_exists` and the collector proxies use them.
enum DsType : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

// Marks in the kind word of a stored real: the real is the handle of a nested map or list that
// the holder owns.
inline constexpr uint32_t DS_MARK_MAP = 0x80000000u;
inline constexpr uint32_t DS_MARK_LIST = 0x40000000u;
// Clearing these removes every mark; the kind itself lives in the low 24 bits.
inline constexpr uint32_t DS_MARK_BITS = 0xFFFF0000u;

// The most slots any one container or grid may have. Slots are 16 bytes, so storage stays within
// 2 GiB, and counts, indices and growth steps all stay inside int32 arithmetic.
inline constexpr int32_t DS_MAX_ELEMENTS = 1 << 27;

// Draws a number below n from the engine generator; passed in by the callers of the shuffles.
using DS_RandomBelow = uint32_t (*)(int32_t n);

double DS_GetPrecision();
// Stores the absolute value of x.
void DS_SetPrecision(double x);

// Equality (0) and order (its sign) of two values inside a data structure.
inline int DS_Compare(const RValue* a, const RValue* b) { return Value_Compare(a, b, DS_GetPrecision(), false); }

// Arrays, structs and methods, and accessors: the kinds a collector proxy must keep alive.
inline bool DS_IsCollectedKind(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
}

// Releases the slot's payload and leaves it undefined.
inline void DS_ReleaseSlot(RValue* slot) {
    Value_Free(slot);
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = VALUE_UNDEFINED;
}

inline void DS_ReleaseSlots(RValue* items, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) DS_ReleaseSlot(&items[i]);
}

// Resizes a slot array to `wanted` slots; slots added are real 0 and slots cut off must already be
// released. False, with nothing changed, above DS_MAX_ELEMENTS or when memory runs out.
bool DS_ResizeSlots(RValue** items, int32_t* capacity, int64_t wanted);
