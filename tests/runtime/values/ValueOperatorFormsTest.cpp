/*
 * Runs each operator form in one table against a reference that reaches the same answer by another
 * route: it copies or builds the left value and applies the compound operator to that. The test
 * takes the 13 forms over all pairs of 14 operands, 2548 runs, the reference first, then compares
 * reports, values and, unless the result is a string, the raw kind and flags. Both routes write to
 * the one list behind Reports::Lines(), so it is saved and cleared between the two calls.
 */
#include "runtime/values/ValueOperators.h"

#include "runtime/ValueCases.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace value_cases;
using value_ops::ApplyToCopy;

using Form = RValue (*)(const RValue*, const RValue*);

// The compound operator on a copy of the left value: what every two-operand form must give.
template <RValue* (*Apply)(RValue*, const RValue*)>
RValue OnCopy(const RValue* a, const RValue* b) {
    // Apply is a template argument and not a parameter, so each instantiation is a plain function
    // that fits Form.
    return ApplyToCopy<const RValue*, Apply>(a, b);
}

// The 3 is passed as an int32_t, so int32 3 gives int32 6; a constant wrapped as a real would turn
// the result into a real.
RValue CopyAddInt(const RValue* a, const RValue*) { return ApplyToCopy<int32_t, Value_AddAssignInt>(a, 3); }
RValue CopyAddReal(const RValue* a, const RValue*) { return ApplyToCopy<double, Value_AddAssignReal>(a, 0.5); }
// For constants that count as reals whatever their C++ type: int32 3 - 3 gives real 0, not int32
// 0. Since result is raw storage, it is filled by Value_InitCopy and not by an assignment, which
// would release old contents.
RValue CopyByReal(RValue* (*apply)(RValue*, const RValue*), const RValue* a, double x) {
    const RValue constant = Real(x);
    RValue result;
    Value_InitCopy(&result, a);
    apply(&result, &constant);
    return result;
}
// The constant is the left operand, so the fresh real itself becomes the result. With b = int32 3,
// 1 - b starts at real 1 and ends at real -2.
RValue RealThen(RValue* (*apply)(RValue*, const RValue*), double x, const RValue* b) {
    RValue result = Real(x);
    apply(&result, b);
    return result;
}

struct FormCase {
    const char* name;
    Form form;
    Form reference;
};

// A form with a constant needs the reference that gives the constant the same type. The lambdas
// capture nothing, which is what lets them convert to Form.
const FormCase kForms[] = {
    {"a + b", [](const RValue* a, const RValue* b) { return Value_Plus(a, b); }, OnCopy<Value_AddAssign>},
    {"a - b", [](const RValue* a, const RValue* b) { return Value_Minus(a, b); }, OnCopy<Value_SubAssign>},
    {"a * b", [](const RValue* a, const RValue* b) { return Value_Multiply(a, b); }, OnCopy<Value_MulAssign>},
    {"a / b", [](const RValue* a, const RValue* b) { return Value_Divide(a, b); }, OnCopy<Value_DivAssign>},
    {"a % b", [](const RValue* a, const RValue* b) { return Value_Modulo(a, b); }, OnCopy<Value_ModAssign>},
    {"a + 3", [](const RValue* a, const RValue*) { return Value_PlusInt(a, 3); }, CopyAddInt},
    {"a + 0.5", [](const RValue* a, const RValue*) { return Value_PlusReal(a, 0.5); }, CopyAddReal},
    {"a - 3", [](const RValue* a, const RValue*) { return Value_MinusInt(a, 3); },
     [](const RValue* a, const RValue*) { return CopyByReal(Value_SubAssign, a, 3); }},
    {"a * 2", [](const RValue* a, const RValue*) { return Value_MultiplyInt(a, 2); },
     [](const RValue* a, const RValue*) { return CopyByReal(Value_MulAssign, a, 2); }},
    {"a / 0", [](const RValue* a, const RValue*) { return Value_DivideReal(a, 0); },
     [](const RValue* a, const RValue*) { return CopyByReal(Value_DivAssign, a, 0); }},
    {"1 + b", [](const RValue*, const RValue* b) { return Value_IntPlus(1, b); },
     [](const RValue*, const RValue* b) { return RealThen(Value_AddAssign, 1, b); }},
    {"1 - b", [](const RValue*, const RValue* b) { return Value_IntMinus(1, b); },
     [](const RValue*, const RValue* b) { return RealThen(Value_SubAssign, 1, b); }},
    {"8 / b", [](const RValue*, const RValue* b) { return Value_RealDivide(8, b); },
     [](const RValue*, const RValue* b) { return RealThen(Value_DivAssign, 8, b); }},
};

// A real carrying what data structures leave on their values: marker bits above the kind, flags.
RValue MarkedReal(double x) {
    RValue value = Real(x);
    // Value_Kind must still see a real under these bits, while the raw comparison in the test
    // shows whether both routes treat them alike.
    value.kind |= 0x5a000000;
    value.flags = 0x30;
    return value;
}

// The result, every report and, for numbers, the whole kind word and flags must be the same.
TEST(ValueOperatorForms, GiveWhatTheCompoundOperatorGivesOnACopy) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Zeros of three kinds reach the division and remainder edge cases; "4" parses as a number and
    // "ab" does not.
    const RValue operands[] = {Real(2.5),     Real(0),  Real(-1),  Real(kNaN), Real(-kInf), MarkedReal(6),
                               BoolHolding(1), Int32(3), Int32(0), Int64(7),   Int64(0),    Undefined(),
                               Str("4"),       Str("ab")};
    for (const FormCase& form : kForms) {
        for (const RValue& a : operands) {
            // When both loops stand at the same element, a and b are one object, so aliased
            // operands are covered too.
            for (const RValue& b : operands) {
                SCOPED_TRACE(std::string(form.name) + " with a = " + Describe(a) + ", b = " + Describe(b));
                Reports reports;
                RValue expected = form.reference(&a, &b);
                // This has to be a copy, because the list itself is emptied next.
                const std::vector<std::string> expectedReports = Reports::Lines();
                Reports::Lines().clear();
                RValue actual = form.form(&a, &b);
                EXPECT_EQ(Reports::Lines(), expectedReports);
                EXPECT_SAME_VALUE(actual, expected);
                if (Value_Kind(&expected) != VALUE_STRING) {
                    EXPECT_EQ(actual.kind, expected.kind);
                    EXPECT_EQ(actual.flags, expected.flags);
                }
                Value_Destroy(&actual);
                Value_Destroy(&expected);
            }
        }
    }
    // The operands are const, so each is released through a struct copy that points to the same
    // string record.
    for (RValue value : operands) Value_Destroy(&value);
}

}  // namespace
