#pragma once

#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

// Sorting by the data-structure order times sign (+1 ascending, -1 descending). The order need
// not be strict (values within the precision, NaN, undefined); a merge sort, unlike a quicksort
// partition, never relies on it being consistent to find the ends of its ranges. Values that
// compare equal keep no defined order.

inline void DS_SortValues(RValue* items, int32_t count, int sign) {
    std::stable_sort(items, items + count,
                     [sign](const RValue& a, const RValue& b) { return sign * DS_Compare(&a, &b) < 0; });
}

// Fills indices with 0 .. count-1 sorted by the value keyOf(index) gives for each.
template <typename KeyOf>
void DS_SortIndices(int32_t* indices, int32_t count, int sign, KeyOf keyOf) {
    std::iota(indices, indices + count, 0);
    std::stable_sort(indices, indices + count,
                     [&](int32_t a, int32_t b) { return sign * DS_Compare(keyOf(a), keyOf(b)) < 0; });
}
