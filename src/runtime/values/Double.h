#pragma once

#include <bit>
#include <cstdint>

// Whether all exponent bits are set: an infinity or a NaN.
inline bool Double_IsInfOrNaN(double x) {
    constexpr uint64_t exponent = 0x7FF0000000000000ull;
    return (std::bit_cast<uint64_t>(x) & exponent) == exponent;
}

// Truncation toward zero with the result of the processor's conversion instruction where the whole
// part does not fit: NaN and out-of-range values give the most negative integer. The range tests are
// exact in double, and NaN fails them.
inline int32_t Double_TruncToInt32(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) [[likely]]
        return static_cast<int32_t>(x);
    return INT32_MIN;
}

inline int64_t Double_TruncToInt64(double x) {
    if (x >= -0x1p63 && x < 0x1p63) [[likely]]
        return static_cast<int64_t>(x);
    return INT64_MIN;
}
