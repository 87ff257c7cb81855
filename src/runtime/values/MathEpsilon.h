#pragma once

// The tolerance of every script value comparison (and of the arc functions' domain checks). Scripts
// change it at run time, so it is one process-wide value read on every comparison.
namespace math_detail {
extern double Math_Epsilon;  // 0.00001 at start; written only by Math_SetEpsilon
}

inline double Math_GetEpsilon() { return math_detail::Math_Epsilon; }
// Values below 0, of 1 or more and NaN are ignored; 0 becomes 1e-11.
void Math_SetEpsilon(double x);
