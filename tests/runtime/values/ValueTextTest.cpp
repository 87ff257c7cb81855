/*
 * Checks how script values are turned into text: a case table for the plain kinds, then arrays,
 * structs with a toString member, methods and the growing output block. Most tests go through
 * Text, which appends one value to an empty TextOutput and returns a std::string. Nested
 * containers rely on a visited set kept outside the TextOutput; one test drives that set directly
 * and removes its entries in the reverse order of adding.
 */
#include "runtime/objects/Method.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/ValueText.h"
#include "runtime/values/VMString.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace {

// A value that appends nothing may leave start null, hence the fallback to an empty string. The
// text is copied into the std::string before the block is freed.
std::string Text(const RValue& value) {
    TextOutput output = {};
    Value_AppendText(&output, &value);
    std::string text = output.start ? output.start : "";
    VM_Free(output.start);
    return text;
}

class ValueText : public ObjectTest {};

// Whole reals such as 3.0 print without decimals, others with two, so 2.5 becomes 2.50. The tie
// -0.125 is exact in binary and rounds to the even digit, giving -0.12. 1e20 is whole too, but
// lies beyond the int64_t range and takes the two-decimal form.
TEST_F(ValueText, PlainKinds) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {RealValue(3.0), "3"},
        {RealValue(-0.0), "0"},
        {RealValue(2.5), "2.50"},
        {RealValue(-0.125), "-0.12"},
        {RealValue(1e15), "1000000000000000"},
        {RealValue(1e20), "100000000000000000000.00"},
        {RealValue(kNaN), "NaN"},
        {RealValue(kInf), "inf"},
        {RealValue(-kInf), "-inf"},
        {BoolValue(false), "0"},
        {RawValue(VALUE_BOOL, std::bit_cast<int64_t>(kNaN)), "1"},
        {Int32Value(-12), "-12"},
        {RawValue(VALUE_INT64, -(1LL << 40)), "-1099511627776"},
        {Int32Value(7, VALUE_REF), "ref 7"},
        {RawValue(VALUE_PTR, 0), "null"},
        {RawValue(VALUE_PTR, 0xbeef), "0xbeef"},
        {RawValue(VALUE_UNDEFINED, 0), "undefined"},
        {RawValue(VALUE_STRING, 0), ""},
        {RawValue(VALUE_NULL, 0), ""},
        {RawValue(VALUE_VEC3, 0), ""},
        {RawValue(VALUE_ACCESSOR, 0), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

TEST_F(ValueText, ArraysQuoteTheirStringsAndWarnOnRecursion) {
    auto* inner = Make<RefDynamicArrayOfRValue>();
    FillArray(inner, {RealValue(1), RealValue(2.5)});
    auto* outer = Make<RefDynamicArrayOfRValue>();
    // The array holds itself as its third item and a null array pointer as its fourth; both are
    // expected to give the same warning text.
    FillArray(outer, {StringValue("a"), ArrayValue(inner), ArrayValue(outer), RawValue(VALUE_ARRAY, 0)});
    EXPECT_EQ(Text(ArrayValue(outer)),
              "[ \"a\",[ 1,2.50 ],\"Warning: recursive array found\",\"Warning: recursive array found\" ]");
    // The same array twice side by side is no recursion.
    auto* twice = Make<RefDynamicArrayOfRValue>();
    // Passes only if inner leaves the visited set once its text is done; otherwise its second turn
    // would give the warning.
    FillArray(twice, {ArrayValue(inner), ArrayValue(inner)});
    EXPECT_EQ(Text(ArrayValue(twice)), "[ [ 1,2.50 ],[ 1,2.50 ] ]");
    // Strings are quoted only inside containers.
    EXPECT_EQ(Text(outer->items[0]), "a");
    EXPECT_EQ(Text(ArrayValue(Make<RefDynamicArrayOfRValue>())), "[  ]");
}

TEST_F(ValueText, UnsetIsReportedAndAppendsNothing) {
    ReportCapture capture;
    auto* array = Make<RefDynamicArrayOfRValue>();
    FillArray(array, {RealValue(1), RawValue(VALUE_UNSET, 0)});
    EXPECT_EQ(Text(ArrayValue(array)), "[ 1, ]");
    const std::vector<std::string> expected = {"ERROR!!! :: STRING argument is unset\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

void ToStringAnswer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetString(&result, "answer"); }
void ToStringNumber(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 4); }

// Writes the text of the struct's "inner" member between angle brackets, as a toString that
// prints a struct inside itself would.
void ToStringOfInner(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    // The nested text goes into a block of its own, so recursion can be noticed here only through
    // the visited set, which both Value_AppendText calls share.
    TextOutput output = {};
    Text_AppendChecked(&output, "<");
    Value_AppendText(&output, self->FindMemberByName("inner"));
    Text_AppendChecked(&output, ">");
    Value_SetString(&result, output.start);
    VM_Free(output.start);
}

TEST_F(ValueText, StructsAnswerThroughTheirToString) {
    TVObjectBase* plain = NewStruct();
    EXPECT_EQ(Text(ObjectValue(plain)), "");
    plain->AddObject("toString", Keep(Method_CreateNative(ToStringAnswer, 0, false)), 6);
    EXPECT_EQ(Text(ObjectValue(plain)), "answer");

    TVObjectBase* numeric = NewStruct();
    numeric->AddObject("toString", Keep(Method_CreateNative(ToStringNumber, 0, false)), 6);
    // A toString that answers with a number, here 4, yields no text; the answer is not converted.
    EXPECT_EQ(Text(ObjectValue(numeric)), "");

    // A struct holding itself meets the warning, quoted, for the inner reference; the answer of
    // toString is appended as it is, also inside an array.
    TVObjectBase* selfHolding = NewStruct();
    selfHolding->AddObject("toString", Keep(Method_CreateNative(ToStringOfInner, 0, false)), 6);
    selfHolding->AddObject("inner", selfHolding, 7);
    EXPECT_EQ(Text(ObjectValue(selfHolding)), "<\"Warning: recursive struct found\">");
    // Replaces the self reference, so inner now leads to plain and its answer. The struct then
    // appears twice in the array, which needs its visited entry to be gone after the first.
    selfHolding->AddObject("inner", plain, 7);
    auto* array = Make<RefDynamicArrayOfRValue>();
    FillArray(array, {ObjectValue(selfHolding), ObjectValue(selfHolding)});
    EXPECT_EQ(Text(ArrayValue(array)), "[ <answer>,<answer> ]");
    EXPECT_EQ(Text(RawValue(VALUE_OBJECT, 0)), "null");
}

RValue* ovl_Script_walk(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

TEST_F(ValueText, MethodsAreFunctionsWithTheirScriptName) {
    TestScripts scripts;
    scripts.Add("walk", ovl_Script_walk);
    RValue named;
    VM_MakeMethod(&named, ovl_Script_walk, nullptr);
    Keep(named.object);
    EXPECT_EQ(Text(named), "function walk");
    EXPECT_EQ(Text(ObjectValue(Keep(Method_CreateNative(ToStringAnswer, 0, false)))), "function");
}

TEST_F(ValueText, VisitedSetStaysSortedAndComplainsAboutAWrongPosition) {
    // Since 7 and 40 share no factor, (i * 7) % 40 takes each index once: 0, 7, 14, 21, 28, 35, 2
    // and so on.
    int containers[40];
    int positions[40];
    // Inserted out of address order and beyond the first ten entries.
    for (int i = 0; i < 40; ++i) positions[i] = Value_TextVisited_Add(&containers[(i * 7) % 40]);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(Value_TextVisited_Contains(&containers[i]));
    EXPECT_FALSE(Value_TextVisited_Contains(&positions[0]));
    ReportCapture capture;
    // Position 0 holds a lower address than containers[39], so the pair does not match. The call
    // reports this and leaves the entries in place, as the removals below confirm.
    Value_TextVisited_Remove(0, &containers[39]);
    const std::vector<std::string> expected = {"This should not happen\n"};
    EXPECT_EQ(capture.Lines(), expected);
    // Removing in reverse order of adding finds every entry where Add put it.
    for (int i = 39; i >= 0; --i) Value_TextVisited_Remove(positions[i], &containers[(i * 7) % 40]);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_FALSE(Value_TextVisited_Contains(&containers[0]));
}

TEST_F(ValueText, AppendingGrowsTheBlock) {
    TextOutput output = {};
    const std::string piece(100, 'x');
    for (int i = 0; i < 50; ++i) Text_AppendChecked(&output, piece.c_str());
    EXPECT_EQ(std::string(output.start), std::string(5000, 'x'));
    // Fifty pieces of 100 characters make 5000, and the terminating zero needs one more.
    EXPECT_GE(output.capacity, 5001u);
    VM_Free(output.start);
}

}  // namespace
