#pragma once

#include "runtime/values/Value.h"

#include <cmath>
#include <cstdint>

// The arithmetic of compiled script code. Compound operators (+= and the like) change the left
// value in place and return it; the two-operand operators build a new value and leave both operands
// alone. Result kinds follow the script language: int32 and int64 survive some operations and not
// others, and a bool keeps its kind under the compound operators while holding any double.
//
// Faults go through Error_Report, which raises a script exception once the runtime is up. Where a
// report returns (reports suppressed) the left value is left as the rule of its case says.

namespace value_ops {

// What an operator does with a string on its left.
enum class StringLeft { Concat, ToReal, Invalid };

// The five operations are traits of one kind dispatch; these are the defaults they override.
struct Traits {
    static constexpr StringLeft kStringLeft = StringLeft::ToReal;
    // A number times a string repeats the string.
    static constexpr bool kRepeatsString = false;
    // Whether a ptr on the right is invalid beside a real, bool or int64 left side; the second flag
    // says the same beside an int32 (elsewhere the ptr goes through the real conversion).
    static constexpr bool kRefusesPtr = false;
    static constexpr bool kRefusesPtrBesideInt32 = false;
    // An int32 or int64 left side keeps its kind when the right side is no number of its own width
    // (the right side is converted to that width); otherwise it becomes a real.
    static constexpr bool kIntegerKeepsKind = false;
    // Reported for an integer divisor of 0 (null: no check).
    static constexpr const char* kZeroText = nullptr;
    // Whether a real divisor of 0 or NaN is reported as well.
    static constexpr bool kChecksRealDivisor = false;
};

// Integer results wrap around in their width.
inline int32_t Wrap32(uint32_t bits) { return static_cast<int32_t>(bits); }
inline int64_t Wrap64(uint64_t bits) { return static_cast<int64_t>(bits); }

struct Add : Traits {
    static constexpr const char* kText = "+=";
    static constexpr StringLeft kStringLeft = StringLeft::Concat;
    static constexpr bool kIntegerKeepsKind = true;
    static double Real(double a, double b) { return a + b; }
    static int32_t Int32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    static int64_t Int64(int64_t a, int64_t b) { return Wrap64(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
};

struct Sub : Traits {
    static constexpr const char* kText = "-=";
    static constexpr bool kIntegerKeepsKind = true;
    static double Real(double a, double b) { return a - b; }
    static int32_t Int32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
    static int64_t Int64(int64_t a, int64_t b) { return Wrap64(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
};

struct Mul : Traits {
    static constexpr const char* kText = "*=";
    static constexpr StringLeft kStringLeft = StringLeft::Invalid;
    static constexpr bool kRepeatsString = true;
    static double Real(double a, double b) { return a * b; }
    static int32_t Int32(int32_t a, int32_t b) { return Wrap32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
    static int64_t Int64(int64_t a, int64_t b) { return Wrap64(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
};

// The most negative integer divided by -1 has no quotient in its width: it wraps around to itself,
// like the other integer results, and its remainder is 0.
struct Div : Traits {
    static constexpr const char* kText = "/=";
    static constexpr bool kRefusesPtr = true;
    static constexpr const char* kZeroText = "divide by zero";
    static double Real(double a, double b) { return a / b; }
    static int32_t Int32(int32_t a, int32_t b) { return b == -1 ? Wrap32(0u - static_cast<uint32_t>(a)) : a / b; }
    static int64_t Int64(int64_t a, int64_t b) { return b == -1 ? Wrap64(0u - static_cast<uint64_t>(a)) : a / b; }
};

// The remainder takes the sign of the dividend.
struct Mod : Traits {
    static constexpr const char* kText = "%=";
    static constexpr bool kRefusesPtr = true;
    static constexpr bool kRefusesPtrBesideInt32 = true;
    static constexpr const char* kZeroText = "unable to mod by 0";
    static constexpr bool kChecksRealDivisor = true;
    static double Real(double a, double b) { return std::fmod(a, b); }
    static int32_t Int32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
    static int64_t Int64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
};

// Every kind pair but the common ones below.
template <class Op>
void AssignSlow(RValue* a, const RValue* b);
extern template void AssignSlow<Add>(RValue*, const RValue*);
extern template void AssignSlow<Sub>(RValue*, const RValue*);
extern template void AssignSlow<Mul>(RValue*, const RValue*);
extern template void AssignSlow<Div>(RValue*, const RValue*);
extern template void AssignSlow<Mod>(RValue*, const RValue*);

// Real with real and int32 with int32 are one kind test and one machine operation; a divisor that
// needs a report takes the slow path.
template <class Op>
inline RValue* Assign(RValue* a, const RValue* b) {
    const uint32_t kindA = Value_Kind(a);
    const uint32_t kindB = Value_Kind(b);
    if (kindA == VALUE_REAL && kindB == VALUE_REAL) [[likely]] {
        if (!Op::kChecksRealDivisor || (b->real != 0.0 && !std::isnan(b->real))) {
            a->real = Op::Real(a->real, b->real);
            return a;
        }
    } else if (kindA == VALUE_INT32 && kindB == VALUE_INT32) {
        if (!Op::kZeroText || b->v32 != 0) {
            a->v32 = Op::Int32(a->v32, b->v32);
            return a;
        }
    }
    AssignSlow<Op>(a, b);
    return a;
}

// ++ and -- beyond a real.
RValue* StepSlow(RValue* a, int delta);

// A new value from a copy of `left` and a compound operator; the copy is released when the
// operator raises, so that a failed string operation leaks no reference.
template <class Right, RValue* (*Apply)(RValue*, Right)>
inline RValue ApplyToCopy(const RValue* left, Right right) {
    RValue result;
    Value_InitCopy(&result, left);
    try {
        Apply(&result, right);
    } catch (...) {
        Value_Destroy(&result);
        throw;
    }
    return result;
}

// `like` with the real `x` for its payload, built in one piece. The copy-then-update of the slow
// path writes the new real as 8 bytes into a value whose 16 bytes are read whole right after, and
// that read would wait for the write to reach the cache.
inline RValue WithReal(const RValue* like, double x) {
    RValue result;
    result.real = x;
    result.flags = like->flags;
    result.kind = like->kind;
    return result;
}

// Whether the real fast path takes the divisor: only a checked divisor of 0 or NaN is refused.
template <class Op>
inline bool TakesRealDivisor(double divisor) {
    return !Op::kChecksRealDivisor || (divisor != 0.0 && !std::isnan(divisor));
}

// A new value from two operands: two reals give `left` with the operator's real, as the compound
// operator on a copy would leave it; every other pair takes that copy.
template <class Op>
inline RValue Binary(const RValue* left, const RValue* right) {
    if (Value_Kind(left) == VALUE_REAL && Value_Kind(right) == VALUE_REAL && TakesRealDivisor<Op>(right->real)) [[likely]]
        return WithReal(left, Op::Real(left->real, right->real));
    return ApplyToCopy<const RValue*, Assign<Op>>(left, right);
}

// The same with a real constant on the right.
template <class Op>
inline RValue BinaryReal(const RValue* left, double right) {
    RValue constant;
    Value_InitReal(&constant, right);
    return Binary<Op>(left, &constant);
}

// A new value from a constant left operand, which starts as a real.
template <class Op>
inline RValue RealBinary(double left, const RValue* right) {
    RValue constant;
    Value_InitReal(&constant, left);
    return Binary<Op>(&constant, right);
}

}  // namespace value_ops

// Reports "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)" with the operator text, the text
// and kind of each operand. The operands are unchanged.
void Value_InvalidOperandsError(const char* operatorText, const RValue* a, const RValue* b);

// a becomes the text of the string b repeated Value_ToInt32(a) times (none for 0 or fewer).
void Value_RepeatString(RValue* a, const RValue* b);

// Compound operators.
inline RValue* Value_AddAssign(RValue* a, const RValue* b) { return value_ops::Assign<value_ops::Add>(a, b); }
inline RValue* Value_SubAssign(RValue* a, const RValue* b) { return value_ops::Assign<value_ops::Sub>(a, b); }
inline RValue* Value_MulAssign(RValue* a, const RValue* b) { return value_ops::Assign<value_ops::Mul>(a, b); }
inline RValue* Value_DivAssign(RValue* a, const RValue* b) { return value_ops::Assign<value_ops::Div>(a, b); }
inline RValue* Value_ModAssign(RValue* a, const RValue* b) { return value_ops::Assign<value_ops::Mod>(a, b); }

// += of an int constant: an int32 stays int32, a string is refused.
RValue* Value_AddAssignIntSlow(RValue* a, int32_t n);
inline RValue* Value_AddAssignInt(RValue* a, int32_t n) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]] {
        a->real += n;
        return a;
    }
    return Value_AddAssignIntSlow(a, n);
}

// += of a double constant: int32 and int64 become reals, a string is refused.
RValue* Value_AddAssignRealSlow(RValue* a, double x);
inline RValue* Value_AddAssignReal(RValue* a, double x) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]] {
        a->real += x;
        return a;
    }
    return Value_AddAssignRealSlow(a, x);
}

// ++ turns a bool into a real; -- keeps it a bool. A string becomes a real.
inline RValue* Value_Increment(RValue* a) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]] {
        a->real += 1.0;
        return a;
    }
    return value_ops::StepSlow(a, 1);
}

inline RValue* Value_Decrement(RValue* a) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]] {
        a->real -= 1.0;
        return a;
    }
    return value_ops::StepSlow(a, -1);
}

// Two-operand operators: the caller owns the new value.
inline RValue Value_Plus(const RValue* a, const RValue* b) { return value_ops::Binary<value_ops::Add>(a, b); }
// The int constant keeps an int32 an int32 (+= of an int), so only a real takes the fast path.
inline RValue Value_PlusInt(const RValue* a, int32_t n) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]]
        return value_ops::WithReal(a, a->real + n);
    return value_ops::ApplyToCopy<int32_t, Value_AddAssignIntSlow>(a, n);
}
inline RValue Value_PlusReal(const RValue* a, double x) {
    if (Value_Kind(a) == VALUE_REAL) [[likely]]
        return value_ops::WithReal(a, a->real + x);
    return value_ops::ApplyToCopy<double, Value_AddAssignRealSlow>(a, x);
}
inline RValue Value_PlusFloat(const RValue* a, float x) { return Value_PlusReal(a, x); }
inline RValue Value_IntPlus(int32_t n, const RValue* a) { return value_ops::RealBinary<value_ops::Add>(n, a); }

inline RValue Value_Minus(const RValue* a, const RValue* b) { return value_ops::Binary<value_ops::Sub>(a, b); }
// The constant is a real, so an int32 minus an int gives a real.
inline RValue Value_MinusInt(const RValue* a, int32_t n) { return value_ops::BinaryReal<value_ops::Sub>(a, n); }
inline RValue Value_IntMinus(int32_t n, const RValue* a) { return value_ops::RealBinary<value_ops::Sub>(n, a); }

inline RValue Value_Multiply(const RValue* a, const RValue* b) { return value_ops::Binary<value_ops::Mul>(a, b); }
inline RValue Value_MultiplyReal(const RValue* a, double x) { return value_ops::BinaryReal<value_ops::Mul>(a, x); }
inline RValue Value_MultiplyInt(const RValue* a, int32_t n) { return Value_MultiplyReal(a, n); }

inline RValue Value_Divide(const RValue* a, const RValue* b) { return value_ops::Binary<value_ops::Div>(a, b); }
inline RValue Value_DivideReal(const RValue* a, double x) { return value_ops::BinaryReal<value_ops::Div>(a, x); }
inline RValue Value_RealDivide(double x, const RValue* a) { return value_ops::RealBinary<value_ops::Div>(x, a); }

inline RValue Value_Modulo(const RValue* a, const RValue* b) { return value_ops::Binary<value_ops::Mod>(a, b); }

// x++: the value before the step.
inline RValue Value_PostIncrement(RValue* x) {
    RValue before;
    Value_InitCopy(&before, x);
    try {
        Value_Increment(x);
    } catch (...) {
        Value_Destroy(&before);
        throw;
    }
    return before;
}
