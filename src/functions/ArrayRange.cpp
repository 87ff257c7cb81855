/*
 * Clamps a real offset and length to the items before either becomes an integer.
 */
#include "functions/ArrayRange.h"

#include <algorithm>
#include <cmath>

ArrayRange ArrayRange_Make(double offset, double length, int32_t itemCount) {
    const double items = itemCount;
    if (std::isnan(offset)) offset = 0.0;
    if (std::isnan(length)) length = 0.0;
    // Both bounds keep the start within [0, itemCount], so the conversion is exact.
    const double start = offset >= 0.0 ? std::min(offset, items) : std::max(offset + items, 0.0);
    const auto first = static_cast<int32_t>(start);
    if (length >= 0.0) return {first, static_cast<int32_t>(std::min(length, items - first)), 1};
    // From start 4 at most 5 items lie backwards, 4 down to 0, hence first + 1.
    return {first, static_cast<int32_t>(std::min(-length, first + 1.0)), -1};
}
