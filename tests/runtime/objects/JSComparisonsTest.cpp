/*
 * Checks the loose, strict, less-than and same-value comparisons over tables of operand pairs,
 * each row naming its case and its expected answer. The loose and less-than calls return a status
 * and write their answer into an RValue, as a real 1 or 0, while the strict and same-value calls
 * return it directly. Two native valueOf methods let structs take part as a number or a text. The
 * tests free the texts they build themselves, once the comparisons are done.
 */
#include "runtime/objects/JSComparisons.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void ValueOfTwelve(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 12); }
void ValueOfText(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetString(&result, "ab"); }

// SetUp runs before each test, so every test gets two new structs: `twelve`, which converts to the
// number 12 through its valueOf, and `other`, which is given no members.
class JSComparisons : public ObjectTest {
protected:
    void SetUp() override {
        twelve = NewStruct();
        twelve->AddObject("valueOf", Keep(Method_CreateNative(ValueOfTwelve, 0, false)), 6);
        other = NewStruct();
    }

    static double Loose(const RValue& left, const RValue& right) {
        // Starts as undefined so that the check for a real kind also proves that the call wrote an
        // answer.
        RValue out = RawValue(VALUE_UNDEFINED, 0);
        EXPECT_EQ(JS_LooseEquals(&out, &left, &right), JS_DONE);
        EXPECT_EQ(Value_Kind(&out), VALUE_REAL);
        return out.real;
    }

    TVObjectBase* twelve = nullptr;
    TVObjectBase* other = nullptr;
};

TEST_F(JSComparisons, LooseAndStrictEqualityOfStructsStringsAndNumbers) {
    RValue one = StringValue("1");
    RValue twelveText = StringValue("12");
    RValue ab = StringValue("ab");
    RValue ab2 = StringValue("ab");
    // NaN equals nothing, so the row that compares it with itself expects false from both
    // comparisons.
    const RValue nan = RealValue(NAN);
    // Rows copy the RValues of the texts, and `one` stands in several of them, so the locals
    // remain the owners and the rows are never freed. Conversion explains many loose matches:
    // `twelve` against "12" calls valueOf for 12, turns the text into 12 and finds them equal,
    // while strict equality converts neither and says false.
    const struct {
        const char* name;
        RValue left, right;
        bool loose, strict;
    } cases[] = {
        {"undefined and null", RawValue(VALUE_UNDEFINED, 0), RawValue(VALUE_NULL, 0), true, false},
        {"null and undefined", RawValue(VALUE_NULL, 0), RawValue(VALUE_UNDEFINED, 0), true, false},
        {"text 1 and real 1", one, RealValue(1), true, false},
        {"real 1 and text 1", RealValue(1), one, true, false},
        {"equal texts", ab, ab2, true, true},
        {"different texts", ab, one, false, false},
        {"+0 and -0", RealValue(0.0), RealValue(-0.0), true, true},
        {"NaN and itself", nan, nan, false, false},
        {"real and true", RealValue(1), BoolValue(true), true, true},
        {"true and text 1", BoolValue(true), one, true, false},
        {"real and int32 of the same number", RealValue(5), Int32Value(5), false, true},
        {"int32 and real of the same number", Int32Value(5), RealValue(5), false, false},
        {"the same struct", ObjectValue(twelve), ObjectValue(twelve), true, true},
        {"two structs", ObjectValue(twelve), ObjectValue(other), false, false},
        {"real and a struct whose valueOf gives it", RealValue(12), ObjectValue(twelve), true, false},
        {"struct whose valueOf gives a text's number", ObjectValue(twelve), twelveText, true, false},
        {"undefined and 0", RawValue(VALUE_UNDEFINED, 0), RealValue(0), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Loose(c.left, c.right), c.loose ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(JS_StrictEquals(&c.left, &c.right), c.strict) << c.name;
    }
    // Frees each text once through its local, after the last row that shares it has been compared.
    for (RValue* text : {&one, &twelveText, &ab, &ab2}) Value_Free(text);
}

TEST_F(JSComparisons, LooseEqualityReportsAStructWithoutPrimitive) {
    ReportCapture capture;
    RValue out = RawValue(VALUE_UNDEFINED, 0);
    const RValue left = RealValue(1);
    const RValue right = ObjectValue(other);
    // Without valueOf the number path gives NaN, which equals nothing.
    EXPECT_EQ(JS_LooseEquals(&out, &left, &right), JS_DONE);
    EXPECT_EQ(out.real, 0.0);
    EXPECT_TRUE(capture.Lines().empty());
}

// Two texts are ordered by their characters, so "abc" comes before "b" although it is longer. With
// a number on one side the text is converted first: "2" against 10 compares 2 with 10 and is true,
// whereas as texts "2" would come after "10". "ab" converts to NaN, which leaves the answer
// undefined.
TEST_F(JSComparisons, LessThanOfTextsAndNumbers) {
    RValue ab = StringValue("ab");
    RValue abc = StringValue("abc");
    RValue b = StringValue("b");
    RValue accented = StringValue("\xC3\xA9");  // U+00E9 sorts after every ASCII letter
    const RValue withText = ObjectValue(NewStruct());
    // Its valueOf gives "ab", so against "abc" the struct is compared as text and is less.
    withText.object->AddObject("valueOf", Keep(Method_CreateNative(ValueOfText, 0, false)), 6);
    const struct {
        const char* name;
        RValue left, right;
        int answer;  // 1 true, 0 false, -1 undefined
    } cases[] = {
        {"a prefix is less", ab, abc, 1},
        {"a longer text is not less", abc, ab, 0},
        {"equal texts", ab, ab, 0},
        {"first differing code point", abc, b, 1},
        {"code points beyond ASCII", accented, b, 0},
        {"a struct's primitive text", withText, abc, 1},
        {"NaN", RealValue(NAN), RealValue(1), -1},
        {"numbers", RealValue(1), RealValue(2), 1},
        {"two zeros", RealValue(-0.0), RealValue(0.0), 0},
        {"minus infinity", RealValue(-INFINITY), RealValue(-1e308), 1},
        {"plus infinity", RealValue(INFINITY), RealValue(INFINITY), 0},
        {"text and number", ab, RealValue(1), -1},
        {"numeric text and number", StringValue("2"), RealValue(10), 1},
    };
    for (const auto& c : cases) {
        // The flag sets which operand is converted first. No valueOf here affects the other
        // operand, so both orders must give the same answer.
        for (const bool leftFirst : {true, false}) {
            // Unset rather than undefined, because undefined is a real answer here and an
            // untouched result must not pass for it.
            RValue out = RawValue(VALUE_UNSET, 0);
            EXPECT_EQ(JS_LessThan(&out, &c.left, &c.right, leftFirst), JS_DONE) << c.name;
            if (c.answer < 0) {
                EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED) << c.name;
            } else {
                EXPECT_EQ(out.real, double(c.answer)) << c.name;
            }
        }
    }
    // The text "2" is built inside the table and has no local, so it is reached by its row index.
    // Adding or moving rows before it means changing this 12, or another row's value is freed and
    // this text is not.
    RValue numeric = cases[12].left;
    for (RValue* text : {&ab, &abc, &b, &accented, &numeric}) Value_Free(text);
}

TEST_F(JSComparisons, SameValueNeedsTheSameKind) {
    RValue x = StringValue("x");
    RValue x2 = StringValue("x");
    EXPECT_TRUE(JS_SameValue(&x, &x2));
    const RValue five = RealValue(5);
    const RValue fiveInt = Int32Value(5);
    // Both hold the number 5, but one is a real and the other an int32, and no conversion is made
    // between kinds.
    EXPECT_FALSE(JS_SameValue(&five, &fiveInt));
    EXPECT_TRUE(JS_SameValue(&fiveInt, &fiveInt));
    const RValue truth = BoolValue(true);
    EXPECT_FALSE(JS_SameValue(&truth, &truth));
    const RValue a = ObjectValue(twelve);
    const RValue b = ObjectValue(other);
    EXPECT_TRUE(JS_SameValue(&a, &a));
    // Structs are the same only when both values refer to one object.
    EXPECT_FALSE(JS_SameValue(&a, &b));
    Value_Free(&x);
    Value_Free(&x2);
}

}  // namespace
