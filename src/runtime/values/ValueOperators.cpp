/*
 * Carries out the arithmetic operators for the kind pairs that the inline fast paths pass on.
 * AssignSlow picks a handler by the kind of the left value; the handler then looks at the right
 * value's kind and the operator's traits to choose integer, real or string work. Results are
 * written into the left value, and a new string is completed in its own record before it replaces
 * the old contents. Reports may raise or return, so a refused operand pair is reported before the
 * left value is touched.
 */
#include "runtime/values/ValueOperators.h"
#include "runtime/values/TextJoin.h"

#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/containers/TextBuffer.h"

#include <cstring>

namespace {

// Shared by the three places that refuse to add a non-string to a string; in each the string stays
// as it was.
constexpr char kAddToStringText[] = "unable to add a number to string";

// A missing record or missing text reads as the empty string, so callers can measure and copy the
// result without a null test.
const char* TextOf(const RValue* value) { return value->str && value->str->text ? value->str->text : ""; }

// A string record for a text of `length` bytes, filled in by the caller. Null when it cannot be had:
// a length past what a record counts is reported as the allocation failure it would be.
CountedString* NewStringRecord(size_t length) {
    // The record's constructor takes an int32_t, so 2147483647 is the longest text accepted. The
    // reported size is one more than the length, for the terminator.
    if (length > static_cast<size_t>(INT32_MAX)) {
        Error_Report("Memory allocation failed: Attempting to allocate %llu bytes\n",
                     static_cast<unsigned long long>(length) + 1);
        return nullptr;
    }
    CountedString* record = new CountedString(static_cast<int32_t>(length));
    // A record that got no text is deleted here, so callers have one null test for both kinds of
    // failure.
    if (!record->text) {
        delete record;
        return nullptr;
    }
    return record;
}

// Hands the record over to the value. The old contents are released first, so anything still
// needed from them must have been copied into the record by then.
void TakeStringRecord(RValue* value, CountedString* record) {
    Value_Free(value);
    value->str = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

// The new record is made before a's is released: b may be a itself.
void ConcatStrings(RValue* a, const RValue* b) {
    if (CountedString* record = Value_JoinTexts(TextOf(a), TextOf(b))) TakeStringRecord(a, record);
}

// The text of a value for an error message, freed also when the report raises.
class OperandText {
public:
    explicit OperandText(const RValue* value) { TextBuffer_AppendValue(&buffer_, value); }
    ~OperandText() { TextBuffer_Free(&buffer_); }
    OperandText(const OperandText&) = delete;
    OperandText& operator=(const OperandText&) = delete;

    const char* Text() const { return buffer_.length ? buffer_.text : ""; }

private:
    TextBuffer buffer_;
};

}  // namespace

namespace value_ops {
namespace {

// The right side as a double: the payload of a real, else the conversion (which reports its own
// failures). The remainder also reports a divisor of 0 or NaN, then goes on with it.
template <class Op>
double RightReal(const RValue* b) {
    const double d = Value_Kind(b) == VALUE_REAL ? b->real : Value_ToReal(b);
    // Division does not set this flag: a real divided by 0 goes on unreported and gives an
    // infinity, or NaN for 0 / 0.
    if constexpr (Op::kChecksRealDivisor) {
        if (d == 0.0 || std::isnan(d)) Error_ReportText(Op::kZeroText);
    }
    return d;
}

template <class Op>
void RealLeft(RValue* a, const RValue* b) {
    const uint32_t kindB = Value_Kind(b);
    if (Op::kRepeatsString && kindB == VALUE_STRING) return Value_RepeatString(a, b);
    if (Op::kRefusesPtr && kindB == VALUE_PTR) return Value_InvalidOperandsError(Op::kText, a, b);
    const double d = RightReal<Op>(b);
    a->real = Op::Real(a->real, d);
}

// The order of the two conversions decides which failure is reported first: the remainder converts
// and checks its divisor before the dividend, the others go left to right. Both finish before a is
// overwritten, since b may be a itself.
template <class Op>
void StringLeftSide(RValue* a, const RValue* b) {
    if constexpr (Op::kStringLeft == StringLeft::Concat) {
        if (Value_Kind(b) == VALUE_STRING)
            ConcatStrings(a, b);
        else
            Error_ReportText(kAddToStringText);
    } else if constexpr (Op::kStringLeft == StringLeft::Invalid) {
        Value_InvalidOperandsError(Op::kText, a, b);
    } else if constexpr (Op::kChecksRealDivisor) {
        const double d = RightReal<Op>(b);
        const double x = Value_ToReal(a);
        Value_SetReal(a, Op::Real(x, d));
    } else {
        const double x = Value_ToReal(a);
        const double d = RightReal<Op>(b);
        Value_SetReal(a, Op::Real(x, d));
    }
}

// An integer divisor of 0 is reported and leaves a unchanged.
template <class Op>
bool IsZeroDivisor(int64_t divisor) {
    if (!Op::kZeroText || divisor != 0) return false;
    Error_ReportText(Op::kZeroText);
    return true;
}

// Int32 beside int64 widens to int64, so 2147483647 + 1 gives 2147483648 with an int64 1 but wraps
// with an int32 1. Beside a real the result is a real: 7 / 2.0 is 3.5, while 7 / 2 in int32 is 3.
template <class Op>
void Int32Left(RValue* a, const RValue* b) {
    const uint32_t kindB = Value_Kind(b);
    if (Op::kRepeatsString && kindB == VALUE_STRING) return Value_RepeatString(a, b);
    if (Op::kRefusesPtrBesideInt32 && kindB == VALUE_PTR) return Value_InvalidOperandsError(Op::kText, a, b);
    switch (kindB) {
    case VALUE_INT32:
        if (IsZeroDivisor<Op>(b->v32)) return;
        a->v32 = Op::Int32(a->v32, b->v32);
        return;
    case VALUE_INT64:
        if (IsZeroDivisor<Op>(b->v64)) return;
        a->v64 = Op::Int64(a->v32, b->v64);
        a->kind = VALUE_INT64;
        return;
    case VALUE_REAL:
        break;
    default:
        if constexpr (Op::kIntegerKeepsKind) {
            const int32_t y = Value_ToInt32(b);
            a->v32 = Op::Int32(a->v32, y);
            return;
        }
        break;
    }
    const double d = RightReal<Op>(b);
    Value_SetReal(a, Op::Real(a->v32, d));
}

// An int32 on the right is widened, so the result stays int64. On the real path an int64 beyond
// 2^53 may lose its low digits: 9007199254740993 becomes 9007199254740992.
template <class Op>
void Int64Left(RValue* a, const RValue* b) {
    const uint32_t kindB = Value_Kind(b);
    if (Op::kRepeatsString && kindB == VALUE_STRING) return Value_RepeatString(a, b);
    if (Op::kRefusesPtr && kindB == VALUE_PTR) return Value_InvalidOperandsError(Op::kText, a, b);
    switch (kindB) {
    case VALUE_INT32:
    case VALUE_INT64: {
        const int64_t y = kindB == VALUE_INT32 ? b->v32 : b->v64;
        if (IsZeroDivisor<Op>(y)) return;
        a->v64 = Op::Int64(a->v64, y);
        return;
    }
    case VALUE_REAL:
        break;
    default:
        if constexpr (Op::kIntegerKeepsKind) {
            const int64_t y = Value_ToInt64(b);
            a->v64 = Op::Int64(a->v64, y);
            return;
        }
        break;
    }
    const double d = RightReal<Op>(b);
    Value_SetReal(a, Op::Real(static_cast<double>(a->v64), d));
}

}  // namespace

// Any other kind on the left is refused, whatever is on the right.
template <class Op>
void AssignSlow(RValue* a, const RValue* b) {
    switch (Value_Kind(a)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return RealLeft<Op>(a, b);
    case VALUE_STRING:
        return StringLeftSide<Op>(a, b);
    case VALUE_INT32:
        return Int32Left<Op>(a, b);
    case VALUE_INT64:
        return Int64Left<Op>(a, b);
    default:
        return Value_InvalidOperandsError(Op::kText, a, b);
    }
}

// The template's body is visible only here, so a further operator needs its own instantiation in
// this list to link.
template void AssignSlow<Add>(RValue*, const RValue*);
template void AssignSlow<Sub>(RValue*, const RValue*);
template void AssignSlow<Mul>(RValue*, const RValue*);
template void AssignSlow<Div>(RValue*, const RValue*);
template void AssignSlow<Mod>(RValue*, const RValue*);

// Expects delta to be 1 or -1 and a not to be a real: the inline callers handle reals, and one
// arriving here would be reported as invalid.
RValue* StepSlow(RValue* a, int delta) {
    switch (Value_Kind(a)) {
    case VALUE_BOOL:
        a->real += delta;
        if (delta > 0) a->kind = VALUE_REAL;  // ++ makes a real of a bool, -- leaves it a bool
        break;
    case VALUE_STRING:
        Value_SetReal(a, Value_ToReal(a) + delta);
        break;
    case VALUE_INT32:
        // Unsigned addition makes the wrap well defined: 2147483647 steps up to -2147483648. A
        // delta of -1 becomes 0xFFFFFFFF, and adding that subtracts 1.
        a->v32 = Wrap32(static_cast<uint32_t>(a->v32) + static_cast<uint32_t>(delta));
        break;
    case VALUE_INT64:
        a->v64 = Wrap64(static_cast<uint64_t>(a->v64) + static_cast<uint64_t>(delta));
        break;
    default:
        // A step has no right operand, so a stands on both sides of the message.
        Value_InvalidOperandsError(delta > 0 ? "++" : "--", a, a);
        break;
    }
    return a;
}

}  // namespace value_ops

void Value_InvalidOperandsError(const char* operatorText, const RValue* a, const RValue* b) {
    const OperandText left(a);
    const OperandText right(b);
    Error_Report("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, left.Text(),
                 static_cast<int>(Value_Kind(a)), right.Text(), static_cast<int>(Value_Kind(b)));
}

// For "ab" and a count of 3 the total is 6, with copies at offsets 0, 2 and 4. The count is read
// from a at the start and a is replaced at the end, so a failed allocation leaves the number in
// place.
void Value_RepeatString(RValue* a, const RValue* b) {
    const int32_t count = Value_ToInt32(a);
    const char* text = TextOf(b);
    const size_t length = std::strlen(text);
    // Both factors are below 2^31, so the product cannot overflow.
    const size_t total = count > 0 ? length * static_cast<size_t>(count) : 0;
    CountedString* record = NewStringRecord(total);
    if (!record) return;
    // An empty text makes the total 0 as well, so the loop is not entered with a step of 0, which
    // would never advance.
    for (size_t at = 0; at < total; at += length) std::memcpy(record->text + at, text, length);
    record->text[total] = '\0';
    TakeStringRecord(a, record);
}

// Keeps integers integral, which going through a real constant would not: int32 5 plus 2 is int32
// 7, wrapping on overflow.
RValue* Value_AddAssignIntSlow(RValue* a, int32_t n) {
    switch (Value_Kind(a)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        a->real += n;
        break;
    case VALUE_STRING:
        Error_ReportText(kAddToStringText);
        break;
    case VALUE_INT32:
        a->v32 = value_ops::Add::Int32(a->v32, n);
        break;
    case VALUE_INT64:
        a->v64 = value_ops::Add::Int64(a->v64, n);
        break;
    default: {
        // The constant becomes a real just for the message, so the right-hand type shown is that
        // of a real.
        RValue right;
        Value_InitReal(&right, n);
        Value_InvalidOperandsError(value_ops::Add::kText, a, &right);
        break;
    }
    }
    return a;
}

// Unlike the int form, this turns integers into reals: int32 5 plus 0.5 is real 5.5. A bool keeps
// its kind.
RValue* Value_AddAssignRealSlow(RValue* a, double x) {
    switch (Value_Kind(a)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        a->real += x;
        break;
    case VALUE_STRING:
        Error_ReportText(kAddToStringText);
        break;
    case VALUE_INT32:
        Value_SetReal(a, a->v32 + x);
        break;
    case VALUE_INT64:
        Value_SetReal(a, static_cast<double>(a->v64) + x);
        break;
    default: {
        RValue right;
        Value_InitReal(&right, x);
        Value_InvalidOperandsError(value_ops::Add::kText, a, &right);
        break;
    }
    }
    return a;
}

// The caller owns the returned record; null means none could be made. Neither input is changed, so
// both may be the same text.
CountedString* Value_JoinTexts(const char* left, const char* right) {
    const size_t leftLength = std::strlen(left);
    const size_t rightLength = std::strlen(right);
    CountedString* record = NewStringRecord(leftLength + rightLength);
    if (!record) return nullptr;
    std::memcpy(record->text, left, leftLength);
    // The extra byte brings the terminator along: "ab" and "cde" make a length of 5, with 2 bytes
    // copied first and then 4.
    std::memcpy(record->text + leftLength, right, rightLength + 1);
    return record;
}
