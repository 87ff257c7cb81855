#pragma once

#include <cstdint>

// The walk that an optional offset and length describe over a run of items, shared by the builtins
// that take them: a negative offset counts from the end (-1 is the last item), a negative length
// walks backwards from the offset. Both are reals; NaN counts as 0.
struct ArrayRange {
    int32_t start;
    int32_t count;
    int32_t step;  // +1 or -1
};

// A forward walk never passes the end. A backward walk from an offset at or past the end starts at
// itemCount, one place past the last item: callers decide what that place holds.
ArrayRange ArrayRange_Make(double offset, double length, int32_t itemCount);
