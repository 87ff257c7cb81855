/*
 * Checks how script values turn into numbers, texts, booleans and wrapped 32-bit integers. Plain
 * kinds run through tables of inputs and expected results; for objects, small native functions are
 * installed as toString and valueOf, and the result tells which of them answered. Conversions that
 * yield a value return a status and write through an output that starts as unset, so a refusal can
 * be seen to have left it alone.
 */
#include "runtime/instances/Instance.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The number of a text, as a kind and a payload to compare.
struct Number {
    uint32_t kind;
    double real;
    int64_t int64;
};

Number TextNumber(const char* text, bool keepInt64 = false) {
    RValue value = StringValue(text);
    RValue out;
    Value_InitUnset(&out);
    EXPECT_EQ(JS_ToNumber(&out, &value, keepInt64), JS_DONE);
    Value_Free(&value);
    return {Value_Kind(&out), out.real, out.v64};
}

TEST(JSConversions, ToNumberOfTexts) {
    // Outer blanks are skipped, and a text of blanks alone counts as 0. What is left must be a
    // number as a whole: 12abc, 0x without digits, and a sign parted from its digit give NaN, not
    // the part that could be read. The literal with 42 is written in two pieces because a hex
    // escape takes in as many hex digits as follow it.
    const struct {
        const char* text;
        double number;  // NaN for NaN
    } reals[] = {
        {" 0x1F ", 31},   {"0XfF", 255},     {"", 0},         {" \t\n", 0},       {"\xC2\xA0" "42\xE2\x80\xA8", 42},
        {"-Infinity", -kInf}, {"+Infinity", kInf}, {"Infinity ", kInf}, {"12abc", NAN}, {"0x", NAN},
        {"0xg", NAN},     {"1e3", 1000},     {"-.5", -0.5},   {".", NAN},         {"abc", NAN},
        {"- 1", NAN},     {"0x1F z", NAN},   {"1,5", NAN},
    };
    for (const auto& c : reals) {
        const Number n = TextNumber(c.text);
        EXPECT_EQ(n.kind, VALUE_REAL) << c.text;
        // NaN compares unequal even to itself, so EXPECT_EQ could not check these rows.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(n.real)) << c.text;
        else
            EXPECT_EQ(n.real, c.number) << c.text;
    }
    // Nine hex digits need 36 bits, so the result comes as a 64-bit integer, 68719476735, though
    // the caller did not ask for one. A small text such as 0x1F gives a real unless keepInt64 is
    // set, as for 0x10 below.
    const Number wide = TextNumber("0xFFFFFFFFF");
    EXPECT_EQ(wide.kind, VALUE_INT64);
    EXPECT_EQ(wide.int64, 0xFFFFFFFFFLL);
    const Number kept = TextNumber("0x10", true);
    EXPECT_EQ(kept.kind, VALUE_INT64);
    EXPECT_EQ(kept.int64, 16);
}

TEST(JSConversions, ToNumberOfOtherKinds) {
    const struct {
        const char* name;
        RValue value;
        double number;
    } cases[] = {
        {"bool", BoolValue(true), 1},
        {"int32", Int32Value(-4), -4},
        {"ref", Int32Value(6, VALUE_REF), 6},
        {"int64", RawValue(VALUE_INT64, 1LL << 40), 1099511627776.0},
        {"null", RawValue(VALUE_NULL, 0), 0},
        {"struct without object", RawValue(VALUE_OBJECT, 0), 0},
    };
    for (const auto& c : cases) {
        RValue out;
        Value_InitUnset(&out);
        EXPECT_EQ(JS_ToNumber(&out, &c.value, false), JS_DONE) << c.name;
        EXPECT_EQ(Value_Kind(&out), VALUE_REAL) << c.name;
        EXPECT_EQ(out.real, c.number) << c.name;
    }
    // Undefined gives NaN, which the equality check of the table cannot express, so it is tested
    // apart.
    RValue out;
    Value_InitUnset(&out);
    const RValue undefined = RawValue(VALUE_UNDEFINED, 0);
    JS_ToNumber(&out, &undefined, false);
    EXPECT_TRUE(std::isnan(out.real));
    const RValue wide = RawValue(VALUE_INT64, 1LL << 40);
    JS_ToNumber(&out, &wide, true);
    EXPECT_EQ(Value_Kind(&out), VALUE_INT64);
}

// Copies the characters before Value_Free, because the text goes with the value. A result without
// a string comes back as an empty text.
std::string ToString(const RValue& value) {
    RValue out;
    Value_InitUnset(&out);
    EXPECT_EQ(JS_ToString(&out, &value), JS_DONE);
    std::string text = out.str && out.str->text ? out.str->text : "";
    Value_Free(&out);
    return text;
}

TEST(JSConversions, ToString) {
    // Negative zero loses its sign, 0.1 + 0.2 shows the 17 digits needed to read back the same
    // double, and 1e21 is already written with an exponent.
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {Int32Value(5), "5"},
        {RealValue(-0.0), "0"},
        {RealValue(0.1 + 0.2), "0.30000000000000004"},
        {RealValue(1e21), "1e+21"},
        {RealValue(NAN), "NaN"},
        {RealValue(-kInf), "-Infinity"},
        {RawValue(VALUE_INT64, -(1LL << 40)), "-1099511627776"},
        {Int32Value(3, VALUE_REF), "3"},
        {RawValue(VALUE_NULL, 0), "null"},
        {RawValue(VALUE_UNDEFINED, 0), "undefined"},
        {BoolValue(true), "true"},
        {BoolValue(false), "false"},
        {RawValue(VALUE_ARRAY, 0), "[[unknown]]"},
        {RawValue(VALUE_OBJECT, 0), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToString(c.value), c.text) << c.text;
    RValue text = StringValue("same");
    EXPECT_EQ(ToString(text), "same");
    Value_Free(&text);
}

TEST(JSConversions, ToPrimitiveRefusesKindsWithoutOne) {
    ReportCapture capture;
    RValue out;
    Value_InitUnset(&out);
    const RValue array = RawValue(VALUE_ARRAY, 0);
    EXPECT_EQ(F_JS_ToPrimitive(&out, &array, JS_HINT_NUMBER), JS_FAILED);
    EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
    const std::vector<std::string> expected = {"ERROR!!! :: unhandled type for F_JS_ToPrimitive (2)\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(JSConversions, ToBoolean) {
    RValue empty = StringValue("");
    RValue text = StringValue("0");
    // For texts, emptiness alone decides, so "0" is true although its number is 0. The low 32 bits
    // of the int64 row are zero, so it is true only if the upper half is looked at as well.
    const struct {
        const char* name;
        RValue value;
        bool truth;
    } cases[] = {
        {"zero", RealValue(0), false},       {"NaN", RealValue(NAN), false},        {"number", RealValue(-2), true},
        {"int64", RawValue(VALUE_INT64, 1LL << 32), true}, {"int32 zero", Int32Value(0), false},
        {"empty text", empty, false},        {"text", text, true},                  {"null string", RawValue(VALUE_STRING, 0), false},
        {"struct", RawValue(VALUE_OBJECT, 0), true}, {"undefined", RawValue(VALUE_UNDEFINED, 0), false},
        {"null", RawValue(VALUE_NULL, 0), false}, {"bool", BoolValue(true), true},
    };
    for (const auto& c : cases) EXPECT_EQ(JS_ToBoolean(&c.value), c.truth) << c.name;
    Value_Free(&empty);
    Value_Free(&text);

    ReportCapture capture;
    const RValue array = RawValue(VALUE_ARRAY, 0);
    EXPECT_FALSE(JS_ToBoolean(&array));
    const std::vector<std::string> expected = {"ERROR!!! :: unhandled type (2) for JS_ToBoolean\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(JSConversions, ToInt32AndToUint32Wrap) {
    // The fraction is dropped, then the number is taken modulo 2 to the 32nd. 4294967297 leaves 1.
    // 2147483649 lies above the int32 range and becomes 2147483649 - 4294967296 = -2147483647.
    // -1.5 is cut to -1, which as unsigned is 4294967295. As a double, 1e300 is a multiple of
    // 4294967296, so it leaves 0.
    const struct {
        double number;
        double int32;
        double uint32;
    } cases[] = {
        {4294967297.0, 1, 1},
        {2147483649.0, -2147483647, 2147483649.0},
        {2147483648.0, 2147483648.0, 2147483648.0},
        {-1.5, -1, 4294967295.0},
        {-4294967297.0, -1, 4294967295.0},
        {NAN, 0, 0},
        {kInf, 0, 0},
        {-kInf, 0, 0},
        {1e300, 0, 0},
    };
    for (const auto& c : cases) {
        const RValue value = RealValue(c.number);
        RValue out;
        Value_InitUnset(&out);
        EXPECT_EQ(JS_ToInt32(&out, &value), JS_DONE);
        EXPECT_EQ(Value_Kind(&out), VALUE_REAL);
        EXPECT_EQ(out.real, c.int32) << c.number;
        EXPECT_EQ(JS_ToUint32(&out, &value), JS_DONE);
        EXPECT_EQ(out.real, c.uint32) << c.number;
    }
}

class JSObjectConversions : public ObjectTest {
protected:
    CScriptRef* Native(BuiltinFunction function) { return Keep(Method_CreateNative(function, 0, false)); }
};

// The three answers differ in kind, so a result shows which function was asked: a string, a real,
// or the object itself, which is no primitive value.
void AnswerText(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetString(&result, "text"); }
void AnswerNumber(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 7.75); }
void AnswerSelf(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) { result = ObjectValue(self); }

// The method that the accessor's getter hands out.
CScriptRef* s_gotten = nullptr;
// Reads s_gotten when the getter runs, so a test must set it before the conversion starts.
void GetMethod(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { result = ObjectValue(s_gotten); }

TEST_F(JSObjectConversions, ToStringAsksToStringThenValueOf) {
    TVObjectBase* both = NewStruct();
    both->AddObject("toString", Native(AnswerText), 6);
    both->AddObject("valueOf", Native(AnswerNumber), 6);
    EXPECT_EQ(ToString(ObjectValue(both)), "text");

    TVObjectBase* valueOnly = NewStruct();
    valueOnly->AddObject("valueOf", Native(AnswerNumber), 6);
    EXPECT_EQ(ToString(ObjectValue(valueOnly)), "7.75");

    // A toString that answers an object is passed over.
    TVObjectBase* selfAnswer = NewStruct();
    selfAnswer->AddObject("toString", Native(AnswerSelf), 6);
    selfAnswer->AddObject("valueOf", Native(AnswerNumber), 6);
    EXPECT_EQ(ToString(ObjectValue(selfAnswer)), "7.75");

    RValue out;
    Value_InitUnset(&out);
    // With neither method there is no primitive value to be had: the call fails and out stays
    // unset.
    const RValue neither = ObjectValue(NewStruct());
    EXPECT_EQ(JS_ToString(&out, &neither), JS_FAILED);
    EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
}

TEST_F(JSObjectConversions, NumberHintAsksValueOfAloneExceptForDates) {
    TVObjectBase* object = NewStruct();
    object->AddObject("toString", Native(AnswerText), 6);
    RValue out;
    Value_InitUnset(&out);
    // The object has just a toString, yet the number hint does not fall back to it: the call still
    // succeeds and the number is NaN.
    EXPECT_EQ(JS_OrdinaryToPrimitive(object, &out, JS_HINT_NUMBER), JS_DONE);
    EXPECT_TRUE(std::isnan(out.real));
    // The default hint (neither number nor string) asks toString first of a Date.
    EXPECT_EQ(JS_OrdinaryToPrimitive(object, &out, 3), JS_DONE);
    EXPECT_EQ(Value_Kind(&out), VALUE_REAL);
    // Changing the class name is enough: under hint 3 the same object now answers the string of
    // toString, where it gave a real before.
    object->className = "Date";
    EXPECT_EQ(JS_OrdinaryToPrimitive(object, &out, 3), JS_DONE);
    ASSERT_EQ(Value_Kind(&out), VALUE_STRING);
    EXPECT_STREQ(out.str->text, "text");
    EXPECT_EQ(JS_OrdinaryToPrimitive(object, &out, 7), JS_DONE);
    EXPECT_EQ(Value_Kind(&out), VALUE_REAL);
    Value_Free(&out);
}

TEST_F(JSObjectConversions, AccessorPropertiesGiveTheMethodToCall) {
    s_gotten = Native(AnswerNumber);
    // Slot 0 of the pair is the getter, stored as a pointer in the integer payload of a
    // VALUE_ACCESSOR value. JS_ToNumber finds the pair under valueOf, runs GetMethod to obtain the
    // method in s_gotten, then calls that method and gets 7.75.
    TVObjectBase* pair = Keep(TVObjectBase::Allocate(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR_PAIR, true));
    pair->slots[0] = RawValue(VALUE_ACCESSOR, reinterpret_cast<int64_t>(Native(GetMethod)));
    TVObjectBase* object = NewStruct();
    object->AddObject("valueOf", pair, 6);
    RValue out;
    Value_InitUnset(&out);
    const RValue value = ObjectValue(object);
    EXPECT_EQ(JS_ToNumber(&out, &value, false), JS_DONE);
    EXPECT_EQ(out.real, 7.75);
    // Without a getter the property reads as undefined, and the number is NaN.
    pair->slots[0] = RawValue(VALUE_UNSET, 0);
    EXPECT_EQ(JS_ToNumber(&out, &value, false), JS_DONE);
    EXPECT_TRUE(std::isnan(out.real));
}

TEST_F(JSObjectConversions, InstancesAreTheirIds) {
    const RValue instance = ObjectValue(Make<CInstance>(0.0f, 0.0f, 100042, -1, false));
    RValue out;
    Value_InitUnset(&out);
    EXPECT_EQ(JS_ToNumber(&out, &instance, false), JS_DONE);
    EXPECT_EQ(out.real, 100042.0);
}

TEST_F(JSObjectConversions, OnlyMethodsAreCallable) {
    const RValue method = ObjectValue(Native(AnswerText));
    const RValue plain = ObjectValue(NewStruct());
    EXPECT_TRUE(JS_IsCallable(&method));
    EXPECT_FALSE(JS_IsCallable(&plain));
    // Reals, unset and null values are refused in silence; an array is refused too, but leaves a
    // report. The empty check comes first, so the later list holds the array's line alone.
    ReportCapture capture;
    for (const RValue& value : {RealValue(1), RawValue(VALUE_UNSET, 0), RawValue(VALUE_NULL, 0)})
        EXPECT_FALSE(JS_IsCallable(&value));
    EXPECT_TRUE(capture.Lines().empty());
    const RValue array = RawValue(VALUE_ARRAY, 0);
    EXPECT_FALSE(JS_IsCallable(&array));
    const std::vector<std::string> expected = {"ERROR!!! :: unhandled type for JS_IsCallable 2\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

}  // namespace
