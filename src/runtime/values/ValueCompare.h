#pragma once

#include "runtime/values/MathEpsilon.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <cstdint>

// Results of Value_Compare.
inline constexpr int VALUE_COMPARE_EQUAL = 0;
inline constexpr int VALUE_COMPARE_BELOW = -1;
inline constexpr int VALUE_COMPARE_ABOVE = 1;  // also "merely unequal"
inline constexpr int VALUE_COMPARE_INCOMPARABLE = -2;

// The one comparison behind every equality and ordering test of compiled code, the data structures
// and the array builtins. Numbers of every width compare within `epsilon`; strings against numbers
// are parsed (their failures reported only with `report`); undefined against a number or struct is
// incomparable. Comparing an unset value reports "Cannot compare unset variables" whatever `report`
// says.
int Value_Compare(const RValue* a, const RValue* b, double epsilon, bool report);

namespace value_compare {

// 0 when d is within epsilon of 0, else its sign; NaN counts as above.
inline int Within(double d, double epsilon) {
    if (epsilon >= std::fabs(d)) return VALUE_COMPARE_EQUAL;
    return d < 0.0 ? VALUE_COMPARE_BELOW : VALUE_COMPARE_ABOVE;
}

// Two doubles: infinities of the same sign are equal, any other NaN difference is unequal, whatever
// the epsilon.
inline int Reals(double a, double b, double epsilon) {
    const double d = a - b;
    if (std::isnan(d)) return std::isinf(a) && std::isinf(b) ? VALUE_COMPARE_EQUAL : VALUE_COMPARE_ABOVE;
    return Within(d, epsilon);
}

// The comparison of compiled code, with the common pairs inline.
inline int Compare(const RValue* a, const RValue* b, bool report) {
    const uint32_t kindA = Value_Kind(a);
    const uint32_t kindB = Value_Kind(b);
    if (kindA == VALUE_REAL && kindB == VALUE_REAL) [[likely]]
        return Reals(a->real, b->real, Math_GetEpsilon());
    if (kindA == VALUE_INT32 && kindB == VALUE_INT32) return (a->v32 > b->v32) - (a->v32 < b->v32);
    return Value_Compare(a, b, Math_GetEpsilon(), report);
}

// A constant operand as a temporary real.
inline RValue Constant(double x) {
    RValue value;
    Value_InitReal(&value, x);
    return value;
}

}  // namespace value_compare

// The comparison operators of compiled code, all with Math_Epsilon. Equality tests report no parse
// failures, ordering tests do. Incomparable is false for every operator but not-equal.
inline bool Value_Equal(const RValue* a, const RValue* b) {
    return value_compare::Compare(a, b, false) == VALUE_COMPARE_EQUAL;
}
inline bool Value_EqualInt(const RValue* a, int32_t n) {
    const RValue right = value_compare::Constant(n);
    return Value_Equal(a, &right);
}
inline bool Value_EqualInt64(const RValue* a, int64_t n) {
    RValue right;
    Value_InitInt64(&right, n);
    return Value_Equal(a, &right);
}

inline bool Value_NotEqual(const RValue* a, const RValue* b) { return !Value_Equal(a, b); }
inline bool Value_NotEqualInt(const RValue* a, int32_t n) { return !Value_EqualInt(a, n); }

inline bool Value_Less(const RValue* a, const RValue* b) {
    return value_compare::Compare(a, b, true) == VALUE_COMPARE_BELOW;
}
inline bool Value_LessReal(const RValue* a, double x) {
    const RValue right = value_compare::Constant(x);
    return Value_Less(a, &right);
}

// <= is its own test: "not greater" would hold for incomparable values.
inline bool Value_LessEqual(const RValue* a, const RValue* b) {
    const int result = value_compare::Compare(a, b, true);
    return result == VALUE_COMPARE_BELOW || result == VALUE_COMPARE_EQUAL;
}

inline bool Value_Greater(const RValue* a, const RValue* b) {
    return value_compare::Compare(a, b, true) == VALUE_COMPARE_ABOVE;
}
inline bool Value_GreaterInt(const RValue* a, int32_t n) {
    const RValue right = value_compare::Constant(n);
    return Value_Greater(a, &right);
}
inline bool Value_GreaterReal(const RValue* a, double x) {
    const RValue right = value_compare::Constant(x);
    return Value_Greater(a, &right);
}

inline bool Value_GreaterEqual(const RValue* a, const RValue* b) {
    const int result = value_compare::Compare(a, b, true);
    return result == VALUE_COMPARE_ABOVE || result == VALUE_COMPARE_EQUAL;
}
inline bool Value_GreaterEqualInt(const RValue* a, int32_t n) {
    const RValue right = value_compare::Constant(n);
    return Value_GreaterEqual(a, &right);
}
