/*
 * Holds the comparison tolerance and the range-checked setter that replaces it.
 */
#include "runtime/values/MathEpsilon.h"

namespace math_detail {
double Math_Epsilon = 0.00001;
}

void Math_SetEpsilon(double x) {
    if (!(x >= 0.0 && x < 1.0)) return;  // also refuses NaN
    math_detail::Math_Epsilon = x == 0.0 ? 1e-11 : x;
}
