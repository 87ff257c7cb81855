/*
 * Checks the text that values turn into when a script prints them. Text runs one value through
 * Value_AppendText into a fresh TextOutput and hands back a std::string, and the cases compare
 * that with the exact wording for plain kinds, arrays and unset values. The last two cases go
 * below it, to the visited set that catches recursive arrays and to the growth of the output
 * block.
 */
#include "runtime/RefDynamicArrayOfRValue.h"
#include "runtime/ValueText.h"
#include "runtime/VMString.h"

#include "ReportCapture.h"
#include "ValueBuilders.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Text(const RValue& value) {
    // Zeroed, the output has no block yet. A value that appends nothing may leave start null,
    // which std::string must not be given, so that case becomes the empty string.
    TextOutput output = {};
    Value_AppendText(&output, &value);
    std::string text = output.start ? output.start : "";
    VM_Free(output.start);
    return text;
}

RValue ArrayValue(RefDynamicArrayOfRValue* array) { return RawValue(VALUE_ARRAY, reinterpret_cast<int64_t>(array)); }

// Whole reals print without decimals and others with two, so 3.0 gives "3" and 2.5 gives "2.50".
// The value -0.125 lies exactly between two results and rounds to the even digit, "-0.12". 1e20 is
// whole but beyond int64, and takes the two decimals.
TEST(ValueText, PlainKinds) {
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

TEST(ValueText, ArraysQuoteTheirStringsAndWarnOnRecursion) {
    RValue innerItems[] = {RealValue(1), RealValue(2.5)};
    RefDynamicArrayOfRValue inner;
    inner.items = innerItems;
    inner.length = 2;
    RefDynamicArrayOfRValue outer;
    // The third item points back at the array that holds it, and the fourth is an array value with
    // a null pointer. Both are expected to give the same warning, quoted like a string.
    RValue outerItems[] = {StringValue("a"), ArrayValue(&inner), ArrayValue(&outer), RawValue(VALUE_ARRAY, 0)};
    outer.items = outerItems;
    outer.length = 4;

    EXPECT_EQ(Text(ArrayValue(&outer)),
              "[ \"a\",[ 1,2.50 ],\"Warning: recursive array found\",\"Warning: recursive array found\" ]");
    // The same array twice side by side is no recursion.
    RValue twiceItems[] = {ArrayValue(&inner), ArrayValue(&inner)};
    RefDynamicArrayOfRValue twice;
    twice.items = twiceItems;
    twice.length = 2;
    // An array counts as recursive only while its own text is being written. Were the first inner
    // still marked as visited when the second starts, the second would print the warning.
    EXPECT_EQ(Text(ArrayValue(&twice)), "[ [ 1,2.50 ],[ 1,2.50 ] ]");
    // Strings are quoted only inside containers.
    EXPECT_EQ(Text(outerItems[0]), "a");
    RefDynamicArrayOfRValue empty;
    EXPECT_EQ(Text(ArrayValue(&empty)), "[  ]");
    Value_Free(&outerItems[0]);
}

TEST(ValueText, UnsetIsReportedAndAppendsNothing) {
    ReportCapture capture;
    RValue items[] = {RealValue(1), RawValue(VALUE_UNSET, 0)};
    RefDynamicArrayOfRValue array;
    array.items = items;
    array.length = 2;
    // The comma is written before the second item is looked at, so the unset item leaves "[ 1,"
    // followed by the closing " ]".
    EXPECT_EQ(Text(ArrayValue(&array)), "[ 1, ]");
    const std::vector<std::string> expected = {"ERROR!!! :: STRING argument is unset\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(ValueText, VisitedSetStaysSortedAndComplainsAboutAWrongPosition) {
    int containers[40];
    // Each position is where Add put the entry at that moment, and a later entry with a lower
    // address shifts it. As 7 and 40 share no factor, (i * 7) % 40 visits 0, 7, 14 and so on and
    // reaches each container once.
    int positions[40];
    // Inserted out of address order and beyond the first ten entries.
    for (int i = 0; i < 40; ++i) positions[i] = Value_TextVisited_Add(&containers[(i * 7) % 40]);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(Value_TextVisited_Contains(&containers[i]));
    EXPECT_FALSE(Value_TextVisited_Contains(&positions[0]));
    ReportCapture capture;
    // Another container's entry is at position 0, so this must complain. The removals below still
    // find all 40 entries, which shows that the refused one took nothing out.
    Value_TextVisited_Remove(0, &containers[39]);
    const std::vector<std::string> expected = {"This should not happen\n"};
    EXPECT_EQ(capture.Lines(), expected);
    // Removing in reverse order of adding finds every entry where Add put it.
    for (int i = 39; i >= 0; --i) Value_TextVisited_Remove(positions[i], &containers[(i * 7) % 40]);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_FALSE(Value_TextVisited_Contains(&containers[0]));
}

TEST(ValueText, AppendingGrowsTheBlock) {
    TextOutput output = {};
    const std::string piece(100, 'x');
    for (int i = 0; i < 50; ++i) Text_AppendChecked(&output, piece.c_str());
    EXPECT_EQ(std::string(output.start), std::string(5000, 'x'));
    // 50 pieces of 100 characters make 5000, and the terminator needs one more.
    EXPECT_GE(output.capacity, 5001u);
    VM_Free(output.start);
}

}  // namespace
