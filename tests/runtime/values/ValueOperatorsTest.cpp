/*
 * Pins down the result kind, value and report of the arithmetic operators on tagged values. Most
 * tests fill a table of OperatorCase rows and pass it to RunCases, which applies the operator to a
 * working copy of the left value, compares it and the reports with the row, and releases what the
 * row held. The remaining tests call the operators directly to check marker bits, reference
 * counts, the two-operand forms, post-increment, and what is left behind when a report raises or
 * is suppressed.
 */
#include "runtime/values/ValueOperators.h"

#include "runtime/ValueCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace value_cases;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself under ==, so rows that expect it depend on EXPECT_SAME_VALUE for the
// comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Operation = RValue* (*)(RValue*, const RValue*);

// Forms without a right operand value, in the shape of the table.
RValue* Increment(RValue* a, const RValue*) { return Value_Increment(a); }
RValue* Decrement(RValue* a, const RValue*) { return Value_Decrement(a); }
// The 3 goes in as a C++ int with no value around it, so it has no kind of its own and an int32 or
// int64 on the left keeps its kind.
RValue* AddInt3(RValue* a, const RValue*) { return Value_AddAssignInt(a, 3); }
// 0.5 has an exact binary form, so the expected sums can be written as exact literals.
RValue* AddReal05(RValue* a, const RValue*) { return Value_AddAssignReal(a, 0.5); }

// One row of a table. It owns the strings in a, b and expected until RunCases releases them, so a
// row can be run only once.
struct OperatorCase {
    const char* name;
    // Must return its first argument; RunCases checks the address.
    Operation apply;
    // Rows for the wrappers above pass Undefined() as b, which those wrappers ignore.
    RValue a, b;
    RValue expected;      // a afterwards
    const char* report;   // text of the one report, null for none
};

// Takes the rows by non-const reference because it releases their values as it goes.
void RunCases(std::vector<OperatorCase>& cases) {
    for (OperatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain struct copy adds no reference, so a takes over the string that c.a held. That is
        // why a is destroyed below and c.a is not.
        RValue a = c.a;
        {
            Reports reports;
            // Compound operators give back the address of their left operand, so calls can be
            // chained.
            EXPECT_EQ(c.apply(&a, &c.b), &a);
            EXPECT_SAME_VALUE(a, c.expected);
            ExpectReport(reports, c.report);
            if (c.report) {
                // The text check alone would accept extra reports, so a failing operation must
                // also have reported exactly once.
                EXPECT_EQ(Reports::Lines().size(), 1u) << reports.All();
            }
        }
        Value_Destroy(&a);
        Value_Destroy(&c.b);
        Value_Destroy(&c.expected);
    }
}

// The left kind mostly decides the result kind. A bool keeps its kind but can hold any number:
// true + 2.5 is a bool holding 3.5. An int32 widens only for an int64 or a real, and a string on
// its right is parsed, with binary prefixes accepted: 3 + "0b101" is 3 + 5 = 8. A string on the
// left concatenates with a string and refuses a number.
TEST(ValueOperators, AddAssign) {
    // The integer rows need two's complement wrapping, INT32_MAX + 1 giving INT32_MIN. A plain
    // signed addition would be undefined behaviour in C++. In the report texts, type= is the
    // numeric kind, so renumbering the kinds changes these strings.
    std::vector<OperatorCase> cases = {
        {"real + real", Value_AddAssign, Real(1.5), Real(2), Real(3.5), nullptr},
        {"bool + number stays a bool holding the sum", Value_AddAssign, Bool(true), Real(2.5), BoolHolding(3.5), nullptr},
        {"number + numeric string parses it", Value_AddAssign, Real(1), Str("2"), Real(3), nullptr},
        {"number + unparsable string adds 0", Value_AddAssign, Real(1), Str("x"), Real(1),
         "unable to convert string \"x\" to number"},
        {"string + number is refused", Value_AddAssign, Str("2"), Real(1), Str("2"), "unable to add a number to string"},
        {"string + string concatenates", Value_AddAssign, Str("ab"), Str("cd"), Str("abcd"), nullptr},
        {"a string without a record counts as empty", Value_AddAssign, NullString(), Str("cd"), Str("cd"), nullptr},
        {"int32 + real becomes a real", Value_AddAssign, Int32(3), Real(0.5), Real(3.5), nullptr},
        {"int32 + int64 becomes an int64", Value_AddAssign, Int32(3), Int64(int64_t{1} << 40), Int64((int64_t{1} << 40) + 3), nullptr},
        {"int32 + int32 wraps around", Value_AddAssign, Int32(INT32_MAX), Int32(1), Int32(INT32_MIN), nullptr},
        {"int32 + bool stays an int32", Value_AddAssign, Int32(3), Bool(true), Int32(4), nullptr},
        {"int32 + string stays an int32", Value_AddAssign, Int32(3), Str("0b101"), Int32(8), nullptr},
        {"int64 + real becomes a real", Value_AddAssign, Int64(5), Real(0.5), Real(5.5), nullptr},
        {"int64 + int32 stays an int64", Value_AddAssign, Int64(5), Int32(-7), Int64(-2), nullptr},
        {"int64 + int64 wraps around", Value_AddAssign, Int64(INT64_MAX), Int64(1), Int64(INT64_MIN), nullptr},
        {"undefined + number is invalid", Value_AddAssign, Undefined(), Real(1), Undefined(),
         "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
        {"ptr + string is invalid", Value_AddAssign, Ptr(nullptr), Str("s"), Ptr(nullptr),
         "invalid type for += lhs=null (type=3), rhs=s (type=1)"},
    };
    RunCases(cases);
}

// Unlike +=, subtraction has no string meaning, so a string on the left is parsed and replaced by
// a real: "5" - 2 gives real 3. On the right of an int64 it is parsed and the kind stays: 10 - "4"
// gives int64 6.
TEST(ValueOperators, SubAssign) {
    std::vector<OperatorCase> cases = {
        {"real - real", Value_SubAssign, Real(1), Real(0.25), Real(0.75), nullptr},
        {"bool - number stays a bool", Value_SubAssign, Bool(false), Real(1), BoolHolding(-1), nullptr},
        {"string - number becomes a real", Value_SubAssign, Str("5"), Real(2), Real(3), nullptr},
        {"int32 - real becomes a real", Value_SubAssign, Int32(1), Real(0.5), Real(0.5), nullptr},
        {"int32 - int64 becomes an int64", Value_SubAssign, Int32(1), Int64(3), Int64(-2), nullptr},
        {"int32 - bool stays an int32", Value_SubAssign, Int32(3), Bool(true), Int32(2), nullptr},
        {"int32 - int32 wraps around", Value_SubAssign, Int32(INT32_MIN), Int32(1), Int32(INT32_MAX), nullptr},
        {"int64 - real becomes a real", Value_SubAssign, Int64(2), Real(0.5), Real(1.5), nullptr},
        {"int64 - string stays an int64", Value_SubAssign, Int64(10), Str("4"), Int64(6), nullptr},
        {"ptr - number is invalid", Value_SubAssign, Ptr(nullptr), Real(1), Ptr(nullptr),
         "invalid type for -= lhs=null (type=3), rhs=1 (type=0)"},
    };
    RunCases(cases);
}

// Multiplication is not symmetric for strings. A number on the left repeats the string on the
// right, its count truncated toward zero: 2.9 * "ab" gives two copies, -1 gives the empty string.
// With the string on the left the operation is invalid and the value is left as it was. A bool on
// the right turns an int32 into a real, although += keeps the int32.
TEST(ValueOperators, MulAssign) {
    // The int32 wrap row works out as 0x10000 * 0x10001 = 2^32 + 0x10000, of which the low 32 bits
    // are 0x10000. INT64_MIN * -1 is 2^63, one above the largest int64, and wraps back to
    // INT64_MIN.
    std::vector<OperatorCase> cases = {
        {"real * real", Value_MulAssign, Real(1.5), Real(2), Real(3), nullptr},
        {"bool * number stays a bool", Value_MulAssign, Bool(true), Real(4), BoolHolding(4), nullptr},
        {"number * string repeats the string", Value_MulAssign, Real(3), Str("ab"), Str("ababab"), nullptr},
        {"a fractional count is truncated", Value_MulAssign, Real(2.9), Str("ab"), Str("abab"), nullptr},
        {"int64 * string repeats", Value_MulAssign, Int64(2), Str("xy"), Str("xyxy"), nullptr},
        {"bool * string repeats", Value_MulAssign, Bool(true), Str("xy"), Str("xy"), nullptr},
        {"a negative count gives the empty string", Value_MulAssign, Int32(-1), Str("ab"), Str(""), nullptr},
        {"string * number is invalid", Value_MulAssign, Str("ab"), Real(3), Str("ab"),
         "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {"int32 * int32 wraps around", Value_MulAssign, Int32(0x10000), Int32(0x10001), Int32(0x10000), nullptr},
        {"int32 * int64 becomes an int64", Value_MulAssign, Int32(3), Int64(int64_t{1} << 40), Int64(int64_t{3} << 40), nullptr},
        {"int32 * real becomes a real", Value_MulAssign, Int32(3), Real(0.5), Real(1.5), nullptr},
        {"int32 * bool becomes a real", Value_MulAssign, Int32(3), Bool(true), Real(3), nullptr},
        {"int64 * int32 stays an int64", Value_MulAssign, Int64(-4), Int32(3), Int64(-12), nullptr},
        {"int64 * int64 wraps around", Value_MulAssign, Int64(INT64_MIN), Int64(-1), Int64(INT64_MIN), nullptr},
        {"int64 * real becomes a real", Value_MulAssign, Int64(3), Real(0.5), Real(1.5), nullptr},
    };
    RunCases(cases);
}

// A zero divisor is handled by kind. Reals follow floating-point rules and give infinity or NaN
// silently; integers report and keep the left value along with its kind, so int32 7 / int64 0
// remains an int32 and is not widened first. A pointer divisor differs too: int32 reports from the
// real conversion and still divides, 6 / 0 giving infinity, while int64 and real reject the
// operation and keep their value.
TEST(ValueOperators, DivAssign) {
    // Integer quotients drop the fraction: -7 / 2 is -3, where flooring would give -4. The most
    // negative value divided by -1 does not fit its type and is undefined in C++ (x86 raises a
    // hardware exception), so the operator has to treat that divisor specially to get the wrapped
    // result.
    std::vector<OperatorCase> cases = {
        {"real / 0 is infinity without a report", Value_DivAssign, Real(5), Real(0), Real(kInf), nullptr},
        {"0 / 0 is NaN without a report", Value_DivAssign, Real(0), Real(0), Real(kNaN), nullptr},
        {"bool / number stays a bool", Value_DivAssign, Bool(true), Real(4), BoolHolding(0.25), nullptr},
        {"real / ptr is invalid", Value_DivAssign, Real(5), Ptr(nullptr), Real(5),
         "invalid type for /= lhs=5 (type=0), rhs=null (type=3)"},
        {"string / number becomes a real", Value_DivAssign, Str("9"), Real(2), Real(4.5), nullptr},
        {"int32 / int32 truncates toward zero", Value_DivAssign, Int32(-7), Int32(2), Int32(-3), nullptr},
        {"int32 / 0 reports and leaves it", Value_DivAssign, Int32(7), Int32(0), Int32(7), "divide by zero"},
        {"int32 / int64 0 reports and leaves it", Value_DivAssign, Int32(7), Int64(0), Int32(7), "divide by zero"},
        {"int32 / int64 becomes an int64", Value_DivAssign, Int32(7), Int64(2), Int64(3), nullptr},
        {"int32 / real becomes a real", Value_DivAssign, Int32(7), Real(2), Real(3.5), nullptr},
        {"int32 / ptr goes through the real conversion", Value_DivAssign, Int32(6), Ptr(nullptr), Real(kInf),
         "REAL argument incorrect type ptr"},
        {"the most negative int32 / -1 wraps around", Value_DivAssign, Int32(INT32_MIN), Int32(-1), Int32(INT32_MIN), nullptr},
        {"int64 / int32 stays an int64", Value_DivAssign, Int64(-9), Int32(2), Int64(-4), nullptr},
        {"int64 / 0 reports and leaves it", Value_DivAssign, Int64(9), Int32(0), Int64(9), "divide by zero"},
        {"the most negative int64 / -1 wraps around", Value_DivAssign, Int64(INT64_MIN), Int64(-1), Int64(INT64_MIN), nullptr},
        {"int64 / real becomes a real", Value_DivAssign, Int64(9), Real(2), Real(4.5), nullptr},
        {"int64 / ptr is invalid", Value_DivAssign, Int64(9), Ptr(nullptr), Int64(9),
         "invalid type for /= lhs=9 (type=10), rhs=null (type=3)"},
    };
    RunCases(cases);
}

// Unlike real division, a real remainder by zero does report, and it still stores NaN. A NaN
// divisor counts as zero here. Integers report and keep their value, but int32 % real 0 has
// already moved to real arithmetic and ends as NaN.
TEST(ValueOperators, ModAssign) {
    // Remainders follow the dividend's sign: -7 % 3 is -1 and -5.5 % 2 is -1.5. For a real divisor
    // the quotient is truncated first, so 7 % 2.5 is 7 - 2 * 2.5 = 2. The most negative integer %
    // -1 must come out as 0, although C++ leaves it undefined because the matching quotient
    // overflows.
    std::vector<OperatorCase> cases = {
        {"real % 0 reports", Value_ModAssign, Real(5), Real(0), Real(kNaN), "unable to mod by 0"},
        {"real % NaN reports", Value_ModAssign, Real(5), Real(kNaN), Real(kNaN), "unable to mod by 0"},
        {"the real remainder takes the dividend's sign", Value_ModAssign, Real(-5.5), Real(2), Real(-1.5), nullptr},
        {"bool % number stays a bool", Value_ModAssign, Bool(true), Real(2), BoolHolding(1), nullptr},
        {"real % ptr is invalid", Value_ModAssign, Real(5), Ptr(nullptr), Real(5),
         "invalid type for %= lhs=5 (type=0), rhs=null (type=3)"},
        {"string % number becomes a real", Value_ModAssign, Str("7"), Real(2), Real(1), nullptr},
        {"int32 % int32 takes the dividend's sign", Value_ModAssign, Int32(-7), Int32(3), Int32(-1), nullptr},
        {"int32 % 0 reports and leaves it", Value_ModAssign, Int32(7), Int32(0), Int32(7), "unable to mod by 0"},
        {"int32 % ptr is invalid", Value_ModAssign, Int32(7), Ptr(nullptr), Int32(7),
         "invalid type for %= lhs=7 (type=7), rhs=null (type=3)"},
        {"int32 % int64 becomes an int64", Value_ModAssign, Int32(7), Int64(4), Int64(3), nullptr},
        {"int32 % real becomes a real", Value_ModAssign, Int32(7), Real(2.5), Real(2), nullptr},
        {"int32 % real 0 reports", Value_ModAssign, Int32(7), Real(0), Real(kNaN), "unable to mod by 0"},
        {"the most negative int32 % -1 is 0", Value_ModAssign, Int32(INT32_MIN), Int32(-1), Int32(0), nullptr},
        {"int64 % int32 stays an int64", Value_ModAssign, Int64(-9), Int32(4), Int64(-1), nullptr},
        {"int64 % 0 reports and leaves it", Value_ModAssign, Int64(9), Int64(0), Int64(9), "unable to mod by 0"},
        {"the most negative int64 % -1 is 0", Value_ModAssign, Int64(INT64_MIN), Int64(-1), Int64(0), nullptr},
        {"int64 % real becomes a real", Value_ModAssign, Int64(9), Real(4), Real(1), nullptr},
    };
    RunCases(cases);
}

// The two steps differ on bools: ++ turns true into real 2, while -- leaves a bool holding -1.
// Steps also parse strings, "4" becoming real 5, whereas adding a constant to a string is refused.
// The int64 ++ row starts at INT64_MAX - 1, which a double cannot represent, so a detour through
// real arithmetic would show.
TEST(ValueOperators, StepsAndConstantAdds) {
    // Invalid steps name the stepped value on both sides of the report: the ptr row expects
    // rhs=null (type=3) even though its b is undefined. Invalid constant adds show the constant as
    // a real, type=0, with 0.5 printed as 0.50.
    std::vector<OperatorCase> cases = {
        {"real ++", Increment, Real(1.5), Undefined(), Real(2.5), nullptr},
        {"bool ++ becomes a real", Increment, Bool(true), Undefined(), Real(2), nullptr},
        {"bool -- stays a bool", Decrement, Bool(false), Undefined(), BoolHolding(-1), nullptr},
        {"string ++ becomes a real", Increment, Str("4"), Undefined(), Real(5), nullptr},
        {"string -- becomes a real", Decrement, Str("4"), Undefined(), Real(3), nullptr},
        {"int32 ++ wraps around", Increment, Int32(INT32_MAX), Undefined(), Int32(INT32_MIN), nullptr},
        {"int32 --", Decrement, Int32(0), Undefined(), Int32(-1), nullptr},
        {"int64 ++", Increment, Int64(INT64_MAX - 1), Undefined(), Int64(INT64_MAX), nullptr},
        {"int64 -- wraps around", Decrement, Int64(INT64_MIN), Undefined(), Int64(INT64_MAX), nullptr},
        {"undefined ++ is invalid", Increment, Undefined(), Undefined(), Undefined(),
         "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        {"ptr -- is invalid", Decrement, Ptr(nullptr), Undefined(), Ptr(nullptr),
         "invalid type for -- lhs=null (type=3), rhs=null (type=3)"},

        {"int32 += int stays an int32", AddInt3, Int32(2), Undefined(), Int32(5), nullptr},
        {"int64 += int stays an int64", AddInt3, Int64(2), Undefined(), Int64(5), nullptr},
        {"bool += int stays a bool", AddInt3, Bool(true), Undefined(), BoolHolding(4), nullptr},
        {"string += int is refused", AddInt3, Str("a"), Undefined(), Str("a"), "unable to add a number to string"},
        {"undefined += int is invalid", AddInt3, Undefined(), Undefined(), Undefined(),
         "invalid type for += lhs=undefined (type=5), rhs=3 (type=0)"},
        {"int32 += double becomes a real", AddReal05, Int32(2), Undefined(), Real(2.5), nullptr},
        {"int64 += double becomes a real", AddReal05, Int64(2), Undefined(), Real(2.5), nullptr},
        {"bool += double stays a bool", AddReal05, Bool(false), Undefined(), BoolHolding(0.5), nullptr},
        {"string += double is refused", AddReal05, Str("a"), Undefined(), Str("a"), "unable to add a number to string"},
        {"undefined += double is invalid", AddReal05, Undefined(), Undefined(), Undefined(),
         "invalid type for += lhs=undefined (type=5), rhs=0.50 (type=0)"},
    };
    RunCases(cases);
}

// The operator has to choose its branch by the kind without the marker, and write the sum without
// clearing the marker; otherwise the container's mark would be lost by a simple +=.
TEST(ValueOperators, MarkedKindsAreArithmeticByTheirKind) {
    RValue a = Int32(2);
    a.kind |= 0x80000000u;  // held by a ds_map
    const RValue b = Int32(3);
    Value_AddAssign(&a, &b);
    EXPECT_EQ(a.kind, VALUE_INT32 | 0x80000000u);
    EXPECT_EQ(a.v32, 5);
}

// Both operands are the same value, so its text must be read before its record is released. The
// record starts with one reference and has two after Value_InitCopy; the concatenation moves s to
// a new record with one reference and leaves shared as the only holder of the old one.
TEST(ValueOperators, ConcatenationMakesANewRecord) {
    RValue s = Str("ab");
    RValue shared;
    Value_InitCopy(&shared, &s);
    Value_AddAssign(&s, &s);
    EXPECT_STREQ(s.str->text, "abab");
    EXPECT_EQ(s.str->refs, 1);
    EXPECT_EQ(s.str->length, 4);
    EXPECT_STREQ(shared.str->text, "ab") << "the old text is unchanged for its other holders";
    EXPECT_EQ(shared.str->refs, 1);
    Value_Destroy(&s);
    Value_Destroy(&shared);
}

// The two-operand operators leave their operands alone and give the kinds of their compound form,
// with constants made into reals.
TEST(ValueOperators, TwoOperandForms) {
    RValue three = Int32(3);
    RValue seven = Int64(7);
    RValue text = Str("ab");
    RValue two = Str("2");
    struct Case {
        const char* name;
        RValue result;
        RValue expected;
    };
    // Has to exist before the table below, because building the table is what runs the operators.
    Reports reports;
    // Constants are reals except in Value_PlusInt: int32 3 plus the constant 4 stays int32 7, but
    // 3 minus the constant 1 is real 2. Without constants the integer kinds hold, so int64 7 /
    // int32 3 is int64 2. A string next to a left-hand constant is parsed: 1 + "2" is real 3.
    std::vector<Case> cases = {
        {"int32 + int32", Value_Plus(&three, &three), Int32(6)},
        {"int32 + int constant stays an int32", Value_PlusInt(&three, 4), Int32(7)},
        {"int64 + double constant", Value_PlusReal(&seven, 0.5), Real(7.5)},
        {"int32 + float constant", Value_PlusFloat(&three, 0.25f), Real(3.25)},
        {"int constant + string", Value_IntPlus(1, &two), Real(3)},
        {"int32 - int64", Value_Minus(&three, &seven), Int64(-4)},
        {"int32 - int constant becomes a real", Value_MinusInt(&three, 1), Real(2)},
        {"int constant - int32", Value_IntMinus(10, &three), Real(7)},
        {"int constant * string", Value_Multiply(&three, &text), Str("ababab")},
        {"int32 * int constant becomes a real", Value_MultiplyInt(&three, 2), Real(6)},
        {"int64 * double constant", Value_MultiplyReal(&seven, 0.5), Real(3.5)},
        {"int64 / int32", Value_Divide(&seven, &three), Int64(2)},
        {"int32 / double constant", Value_DivideReal(&three, 2), Real(1.5)},
        {"double constant / int32", Value_RealDivide(1.5, &three), Real(0.5)},
        {"int64 % int32", Value_Modulo(&seven, &three), Int64(1)},
        {"string + string", Value_Plus(&text, &text), Str("abab")},
    };
    ExpectReport(reports, nullptr);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_SAME_VALUE(c.result, c.expected);
        Value_Destroy(&c.result);
        Value_Destroy(&c.expected);
    }
    EXPECT_SAME_VALUE(three, Int32(3));
    EXPECT_SAME_VALUE(seven, Int64(7));
    EXPECT_STREQ(text.str->text, "ab");
    // A count above one would mean that a result or a temporary copy still held the operand's
    // record.
    EXPECT_EQ(text.str->refs, 1);
    Value_Destroy(&text);
    Value_Destroy(&two);
}

// The returned value must be taken before the step, since the step may change the kind as well:
// true is returned as a bool while x becomes real 2. For a string, the old value shares the record
// with the variable until the step replaces the variable by real 5.
TEST(ValueOperators, PostIncrementGivesTheValueBefore) {
    RValue x = Bool(true);
    const RValue before = Value_PostIncrement(&x);
    EXPECT_SAME_VALUE(before, Bool(true));
    EXPECT_SAME_VALUE(x, Real(2));

    RValue s = Str("4");
    RValue old = Value_PostIncrement(&s);
    RValue four = Str("4");
    EXPECT_SAME_VALUE(old, four);
    Value_Destroy(&four);
    EXPECT_EQ(old.str->refs, 1) << "the step released the variable's hold on the text";
    EXPECT_SAME_VALUE(s, Real(5));
    Value_Destroy(&old);
}

// Once the runtime is up a report raises; the copies that the operators made must go with it.
TEST(ValueOperators, RaisedReportsLeaveNoReferenceBehind) {
    // Each call below fails after the operator has taken its own counted copy. The exception
    // leaves the function early, so the copy must be released during unwinding or the count would
    // stay at 2.
    RValue text = Str("2");
    const RValue one = Real(1);
    RValue array = Raw(VALUE_ARRAY, 0);
    RefDynamicArrayOfRValue items;
    // The array is a local object given to the value by hand, so the value's own hold is counted
    // by hand too.
    items.refCount = 1;
    array.array = &items;
    {
        // The argument true makes reports raise ScriptError.
        Reports reports(true);
        EXPECT_THROW(Value_Plus(&text, &one), ScriptError);
        EXPECT_THROW(Value_Multiply(&text, &one), ScriptError);
        EXPECT_THROW(Value_PostIncrement(&array), ScriptError);
    }
    EXPECT_EQ(text.str->refs, 1);
    EXPECT_EQ(items.refCount, 1);
    Value_Destroy(&text);
}

TEST(ValueOperators, SuppressedReportsLeaveTheDocumentedValue) {
    // With the reporter returning, a failed operation still hands back a value the caller owns.
    RValue text = Str("ab");
    const RValue three = Real(3);
    Reports reports;
    RValue result = Value_Multiply(&text, &three);
    RValue expected = Str("ab");
    EXPECT_SAME_VALUE(result, expected);
    Value_Destroy(&expected);
    // String times number is refused, so the result is still "ab" and not "ababab". It shares the
    // operand's record, one reference for text and one for result, and destroying the result gives
    // back only its own.
    EXPECT_EQ(text.str->refs, 2);
    Value_Destroy(&result);
    EXPECT_EQ(text.str->refs, 1);
    Value_Destroy(&text);
}

}  // namespace
