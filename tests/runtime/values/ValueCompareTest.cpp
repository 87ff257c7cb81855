/*
 * Tests how two RValues of any pairing of kinds compare, and how the operators turn that result
 * into true or false. Value_Compare takes the tolerance and a report flag as arguments, and
 * returns 0 for equal, -1 or 1 for below or above, and -2 for incomparable. The operators take
 * just the operands and depend on the global epsilon, so a test that changes it has to put it
 * back. Reports collects the messages of a comparison, and ExpectReport checks them against the
 * expected text, or against none when given null.
 */
#include "runtime/values/ValueCompare.h"

#include "runtime/values/MathEpsilon.h"

#include "runtime/ValueCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace value_cases;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The same value as the global epsilon at the start, but passed explicitly, so the table below
// does not depend on the global one.
constexpr double kEpsilon = 0.00001;

// One row of the table: two operands, the result that Value_Compare must give for them in this
// order, and the message it must report, if any. The order matters, as NaN and missing texts give
// 1 from either side.
struct CompareCase {
    const char* name;
    RValue a, b;
    int expected;
    const char* report = nullptr;  // with the report flag set; without it only the unset report remains
};

// A result of 1 does not prove that the first operand is greater: it is also the answer for NaN,
// for texts that fail to parse and for many pairs without a rule. Code that needs an order must
// not read more into it than "not equal".
TEST(ValueCompare, KindPairs) {
    // Two neighbouring bytes give addresses whose order is known, which the struct and pointer
    // cases need. The lower address compares as the greater one.
    static const char bytes[2] = {};
    RefDynamicArrayOfRValue items;
    RValue array = Raw(VALUE_ARRAY, 0);
    array.array = &items;
    const RValue nullArray = Raw(VALUE_ARRAY, 0);
    RValue structA = Raw(VALUE_OBJECT, 0), structB = Raw(VALUE_OBJECT, 0);
    structA.ptr = const_cast<char*>(&bytes[0]);
    structB.ptr = const_cast<char*>(&bytes[1]);
    RValue marked = Real(2);
    // The extra bit sits in the kind field itself, so a comparison that used the field without
    // masking it would not recognise a real.
    marked.kind |= 0x40000000u;  // held by a ds_list

    // Several rows rest on lost precision. 2^53 + 1 becomes 2^53 as a double, and 2^24 + 1 becomes
    // 2^24 as a float, so both pairs are equal. The string "4294967297" is 2^32 + 1, which cut to
    // 32 bits is 1. The rows with INT32_MIN and INT64_MIN would get the wrong sign from a
    // subtraction that wraps. The byte 0xC3 is 195 and above 'z' (122), but would be negative as a
    // signed char.
    std::vector<CompareCase> cases = {
        {"reals within the epsilon are equal", Real(0.1 + 0.2), Real(0.3), 0},
        {"reals beyond the epsilon are ordered", Real(1), Real(1.0001), -1},
        {"a difference of exactly the epsilon is equal", Real(0), Real(kEpsilon), 0},
        {"bool against real compares the doubles", Bool(true), Real(1), 0},
        {"infinities of one sign are equal", Real(kInf), Real(kInf), 0},
        {"infinities of both signs are ordered", Real(-kInf), Real(kInf), -1},
        {"NaN is above a number", Real(kNaN), Real(1), 1},
        {"a number is above NaN", Real(1), Real(kNaN), 1},
        {"NaN is unequal to NaN", Real(kNaN), Real(kNaN), 1},
        {"real against int64 in double precision", Real(5), Int64(6), -1},
        {"int64 against real in double precision", Int64((int64_t{1} << 53) + 1), Real(9007199254740992.0), 0},
        {"int32 against real in single precision", Int32((1 << 24) + 1), Real(1 << 24), 0},
        {"real against int32 in single precision", Real(16777217.0), Int32(1 << 24), 0},
        {"real against ref", Real(2), Ref(3), -1},
        {"int32 against int32 cannot overflow", Int32(INT32_MIN), Int32(1), -1},
        {"bool against int32 truncates the bool", BoolHolding(2.7), Int32(2), 0},
        {"int32 against bool", Int32(3), Bool(true), 1},
        {"bool against int64", Bool(true), Int64(1), 0},
        {"int64 against int32", Int64(int64_t{1} << 40), Int32(1), 1},
        {"int64 against int64 cannot overflow", Int64(INT64_MIN), Int64(1), -1},
        {"int64 against ref", Int64(-1), Ref(-1), 0},
        {"ref against ref", Ref(4), Ref(5), -1},
        {"int32 against ref has no rule", Int32(4), Ref(4), 1},
        {"a marked real compares by its kind", marked, Real(2), 0},

        {"strings by their bytes", Str("a"), Str("b"), -1},
        {"strings compare as unsigned bytes", Str("\xc3\xa9"), Str("z"), 1},
        {"equal texts in two records", Str("same"), Str("same"), 0},
        {"a missing text equals the empty text", NullString(), Str(""), 0},
        {"a missing text is above a text", NullString(), Str("a"), 1},
        {"a text against a missing one", Str("a"), NullString(), 1},
        {"numeric string against real", Str("1.5"), Real(1.5), 0},
        {"real against numeric string", Real(2), Str("1.5"), 1},
        {"unparsable string against real", Str("abc"), Real(0), 1, "unable to convert string \"abc\" to float"},
        {"real against unparsable string", Real(0), Str("abc"), 1, "unable to convert string \"abc\" to float"},
        {"a missing text does not parse", NullString(), Real(0), 1, "unable to convert string \"\" to float"},
        {"string against int32 is cut to 32 bits", Str("4294967297"), Int32(1), 0},
        {"int32 against string", Int32(1), Str("12"), -1},
        {"string against int64", Str("0b101"), Int64(5), 0},
        {"unparsable string against int64", Str("x"), Int64(5), 1, "unable to convert string \"x\" to int64"},
        {"string against bool", Str("TRUE"), Bool(true), 0},
        {"bool against string", Bool(false), Str("1"), -1},
        {"unparsable string against bool", Str("yes"), Bool(false), 1, "unable to convert string \"yes\" to bool"},
        {"string against undefined has no rule", Str("a"), Undefined(), 1},

        {"the same struct", structA, structA, 0},
        {"a struct at a lower address is above", structA, structB, 1},
        {"a struct at a higher address is below", structB, structA, -1},
        {"the same pointer", Ptr(&bytes[0]), Ptr(&bytes[0]), 0},
        {"a pointer at a lower address is above", Ptr(&bytes[0]), Ptr(&bytes[1]), 1},
        {"pointer against struct has no rule", Ptr(&bytes[0]), structA, 1},
        {"real against pointer has no rule", Real(0), Ptr(nullptr), -1},

        {"the same array", array, array, 0},
        {"two null arrays are unequal", nullArray, nullArray, 1},
        {"a null array equals undefined", nullArray, Undefined(), 0},
        {"undefined against an array", Undefined(), array, 1},
        {"array against a number", array, Real(1), 1, "Illegal array use"},
        {"a number against an array", Int64(1), nullArray, 1, "Illegal array use"},
        {"array against a struct", array, structA, 1, "Illegal array use"},
        {"array against a string has no rule", array, Str("a"), 1},

        {"undefined equals undefined", Undefined(), Undefined(), 0},
        {"undefined against a number is incomparable", Undefined(), Real(0), -2},
        {"a number against undefined is incomparable", Int32(0), Undefined(), -2},
        {"undefined against a struct is incomparable", Undefined(), structA, -2},

        {"unset against a number", Unset(), Real(0), 0, "Cannot compare unset variables"},
        {"a number against unset", Bool(true), Unset(), 0, "Cannot compare unset variables"},
        {"unset against unset", Unset(), Unset(), 0, "Cannot compare unset variables"},
        {"unset against an array", Unset(), array, 0, "Cannot compare unset variables"},
        {"unset against a string has no rule", Unset(), Str("a"), 1},
        {"unset against undefined has no rule", Unset(), Undefined(), 1},
    };

    for (CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An unset operand is reported whatever the flag says, so this message is expected in both
        // runs below, and the others just in the first.
        const bool unsetReport = c.report && std::string(c.report) == "Cannot compare unset variables";
        {
            // The separate scopes give each run its own Reports, so a message from the first
            // cannot satisfy the check of the second.
            Reports reports;
            EXPECT_EQ(Value_Compare(&c.a, &c.b, kEpsilon, true), c.expected);
            ExpectReport(reports, c.report);
        }
        {
            Reports reports;
            // The flag must change the reports alone: the expected result is the same as with it
            // set.
            EXPECT_EQ(Value_Compare(&c.a, &c.b, kEpsilon, false), c.expected);
            ExpectReport(reports, unsetReport ? c.report : nullptr);
        }
        // The strings were made for their row and are released here. The array and struct operands
        // point to variables of this test that several rows share, so they must not be destroyed.
        for (RValue* operand : {&c.a, &c.b})
            if (Value_Kind(operand) == VALUE_STRING) Value_Destroy(operand);
    }
}

// Complements the row with equal texts in two records: here the second operand is made by
// Value_InitCopy from the first.
TEST(ValueCompare, TheSameStringRecordIsEqual) {
    RValue text = Str("x"), copy;
    Value_InitCopy(&copy, &text);
    EXPECT_EQ(Value_Compare(&text, &copy, kEpsilon, true), 0);
    Value_Destroy(&copy);
    Value_Destroy(&text);
}

TEST(ValueCompare, NaNStaysUnequalWithoutATolerance) {
    // Data structures may compare with a precision of 0.
    const RValue nan = Real(kNaN), one = Real(1), inf = Real(kInf);
    // With a tolerance of 0, NaN must still not pass as equal. Infinity minus infinity is NaN too,
    // so two equal infinities cannot be recognised by their difference and need a check of their
    // own.
    EXPECT_EQ(Value_Compare(&nan, &one, 0.0, false), 1);
    EXPECT_EQ(Value_Compare(&inf, &inf, 0.0, false), 0);
}

// The comparison operators of compiled code and which results make them true.
TEST(ValueCompare, Operators) {
    const RValue undefined = Undefined(), zero = Real(0), one = Real(1), two = Int32(2);
    struct Case {
        const char* name;
        const RValue *a, *b;
        bool equal, notEqual, less, lessEqual, greater, greaterEqual;
    };
    // The undefined rows rest on the result -2. It is negative but must not count as less, so a
    // test for "below 0" would be wrong in Value_Less and Value_LessEqual. Of the six operators,
    // just Value_NotEqual is true for it. Two undefined values compare as 0 and so satisfy each
    // operator that includes equality.
    const Case cases[] = {
        {"1 against 2", &one, &two, false, true, true, true, false, false},
        {"2 against 1", &two, &one, false, true, false, false, true, true},
        {"1 against 1", &one, &one, true, false, false, true, false, true},
        {"undefined against 0", &undefined, &zero, false, true, false, false, false, false},
        {"0 against undefined", &zero, &undefined, false, true, false, false, false, false},
        {"undefined against undefined", &undefined, &undefined, true, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value_Equal(c.a, c.b), c.equal);
        EXPECT_EQ(Value_NotEqual(c.a, c.b), c.notEqual);
        EXPECT_EQ(Value_Less(c.a, c.b), c.less);
        EXPECT_EQ(Value_LessEqual(c.a, c.b), c.lessEqual);
        EXPECT_EQ(Value_Greater(c.a, c.b), c.greater);
        EXPECT_EQ(Value_GreaterEqual(c.a, c.b), c.greaterEqual);
    }
}

TEST(ValueCompare, ConstantForms) {
    const RValue three = Int32(3), half = Real(0.5), big = Int64(int64_t{1} << 40);
    EXPECT_TRUE(Value_EqualInt(&three, 3));
    EXPECT_TRUE(Value_NotEqualInt(&three, 4));
    // The low 32 bits of 2^40 are all zero, so a constant cut to an int would arrive as 0 and no
    // longer equal big.
    EXPECT_TRUE(Value_EqualInt64(&big, int64_t{1} << 40));
    EXPECT_FALSE(Value_EqualInt64(&three, int64_t{1} << 40));
    EXPECT_TRUE(Value_LessReal(&half, 0.6));
    EXPECT_TRUE(Value_GreaterInt(&three, 2));
    EXPECT_FALSE(Value_GreaterReal(&half, 0.500001)) << "within the epsilon";
    EXPECT_TRUE(Value_GreaterEqualInt(&three, 3));
}

// Equality tests do not report a text that fails to parse; ordering tests do; unset is reported by
// both.
TEST(ValueCompare, WhichOperatorsReport) {
    RValue text = Str("abc");
    const RValue zero = Real(0), unset = Unset();
    {
        Reports reports;
        // The text does not parse, which gives the result 1: not equal, and not less either in the
        // ordering test below.
        EXPECT_FALSE(Value_Equal(&text, &zero));
        EXPECT_TRUE(Value_NotEqual(&text, &zero));
        ExpectReport(reports, nullptr);
    }
    {
        Reports reports;
        EXPECT_FALSE(Value_Less(&text, &zero));
        ExpectReport(reports, "unable to convert string \"abc\" to float");
    }
    {
        Reports reports;
        // Comparing with an unset value gives 0, so the operator answers true and the report is
        // the one hint that the answer means nothing.
        EXPECT_TRUE(Value_Equal(&unset, &zero));
        ExpectReport(reports, "Cannot compare unset variables");
    }
    Value_Destroy(&text);
}

// The epsilon is global state shared with the other operator tests. The checks use EXPECT instead
// of ASSERT, so a failed one does not leave the test before the old value is restored.
TEST(ValueCompare, ComparisonsFollowTheEpsilon) {
    const double start = Math_GetEpsilon();
    const RValue sum = Real(0.1 + 0.2), third = Real(0.3), one = Real(1), near = Real(1.4);
    EXPECT_EQ(start, 0.00001);
    EXPECT_TRUE(Value_Equal(&sum, &third));

    Math_SetEpsilon(0);  // the smallest tolerance, 1e-11
    // The sum differs from 0.3 by about 5.6e-17, far below even the smallest tolerance, while 1
    // and 1.4 differ by 0.4.
    EXPECT_TRUE(Value_Equal(&sum, &third));
    EXPECT_FALSE(Value_Equal(&one, &near));

    Math_SetEpsilon(0.5);
    // A difference of 0.4 is now within the tolerance of 0.5, so the two count as equal.
    // Value_Less turns false although 1 is below 1.4, and Value_LessEqual is true through
    // equality.
    EXPECT_TRUE(Value_Equal(&one, &near));
    EXPECT_FALSE(Value_Less(&one, &near));
    EXPECT_TRUE(Value_LessEqual(&one, &near));
    Math_SetEpsilon(start);
}

}  // namespace
