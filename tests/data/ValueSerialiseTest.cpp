#include "data/buffers/IBuffer.h"
#include "data/encodings/ValueSerialise.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ValueSerialise : public ObjectTest {
protected:
    // Writes the value into a fresh buffer and reads it back.
    RValue RoundTrip(const RValue& value) {
        IBuffer buffer(0, buffer_grow, 1);
        Value_Serialise(&value, &buffer);
        written = std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
        buffer.Seek(buffer_seek_start, 0);
        RValue back;
        Value_InitUnset(&back);
        Value_Deserialise(&back, &buffer);
        EXPECT_EQ(buffer.position, buffer.usedSize) << "every byte written is read";
        return back;
    }

    // Hands arrays that a read made, nested ones included, to the test's clean-up, which deletes in
    // reverse order: an outer array goes first, while the arrays it releases still exist.
    void KeepArrays(const RValue& value) {
        if (Value_Kind(&value) != VALUE_ARRAY || !value.array) return;
        for (int32_t i = 0; i < value.array->length; ++i) KeepArrays(value.array->items[i]);
        Keep(value.array);
    }

    std::vector<uint8_t> written;
};

TEST_F(ValueSerialise, ScalarKindsComeBackWithTheirKindWordAndPayload) {
    const RValue cases[] = {
        RealValue(2.5),
        BoolValue(true),
        RawValue(VALUE_PTR, 0x12345678abcdLL),
        RawValue(VALUE_INT64, -(1LL << 40)),
        Int32Value(9, VALUE_REF),
        Int32Value(-5),
        RawValue(VALUE_UNDEFINED, 0),
        RawValue(VALUE_NULL, 0),
        RawValue(VALUE_UNSET, 0),
        // A number that a ds_map marks as a nested map keeps its marker.
        RawValue(0x80000000u | VALUE_REAL, std::bit_cast<int64_t>(3.0)),
    };
    for (const RValue& value : cases) {
        const RValue back = RoundTrip(value);
        EXPECT_EQ(back.kind, value.kind) << Value_KindName(&value);
        EXPECT_EQ(back.v64, value.v64) << Value_KindName(&value);
        EXPECT_EQ(back.flags, 0u);
    }
}

TEST_F(ValueSerialise, LayoutIsTheKindWordThenThePayload) {
    RoundTrip(RealValue(1.0));
    const std::vector<uint8_t> real = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(written, real);
    RoundTrip(Int32Value(-2));
    const std::vector<uint8_t> int32 = {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(written, int32);
    RoundTrip(RawValue(VALUE_UNDEFINED, 0));
    const std::vector<uint8_t> undefined = {5, 0, 0, 0};
    EXPECT_EQ(written, undefined);
}

TEST_F(ValueSerialise, StringsComeBackAsNewCopies) {
    RValue text = StringValue("h\xC3\xA9llo");
    RValue back = RoundTrip(text);
    ASSERT_EQ(Value_Kind(&back), VALUE_STRING);
    EXPECT_NE(back.str, text.str);
    EXPECT_STREQ(back.str->text, text.str->text);
    EXPECT_EQ(back.str->refs, 1);
    Value_Free(&back);
    // A string without a text is written as the empty text.
    back = RoundTrip(RawValue(VALUE_STRING, 0));
    ASSERT_EQ(Value_Kind(&back), VALUE_STRING);
    EXPECT_STREQ(back.str->text, "");
    Value_Free(&back);
    Value_Free(&text);
}

TEST_F(ValueSerialise, ArraysComeBackAsNewArraysElementByElement) {
    auto* inner = Make<RefDynamicArrayOfRValue>();
    FillArray(inner, {Int32Value(7)});
    auto* outer = Make<RefDynamicArrayOfRValue>();
    FillArray(outer, {RealValue(1), StringValue("a"), ArrayValue(inner), RawValue(VALUE_ARRAY, 0)});
    const RValue back = RoundTrip(ArrayValue(outer));
    KeepArrays(back);
    ASSERT_EQ(Value_Kind(&back), VALUE_ARRAY);
    const RefDynamicArrayOfRValue* copy = back.array;
    ASSERT_NE(copy, outer);
    EXPECT_EQ(copy->refCount, 1);
    ASSERT_EQ(copy->length, 4);
    EXPECT_EQ(copy->items[0].real, 1.0);
    EXPECT_STREQ(copy->items[1].str->text, "a");
    ASSERT_EQ(Value_Kind(&copy->items[2]), VALUE_ARRAY);
    ASSERT_EQ(copy->items[2].array->length, 1);
    EXPECT_EQ(copy->items[2].array->items[0].v32, 7);
    // A null array is written with length 0 and comes back as an empty array.
    ASSERT_EQ(Value_Kind(&copy->items[3]), VALUE_ARRAY);
    ASSERT_NE(copy->items[3].array, nullptr);
    EXPECT_EQ(copy->items[3].array->length, 0);
}

// Damaged save data fails cleanly: the value is left undefined and nothing is allocated for
// elements the data cannot hold.
TEST_F(ValueSerialise, DamagedDataFailsAndLeavesTheValueUndefined) {
    std::vector<uint32_t> deep;
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {VALUE_ARRAY, 1});
    deep.push_back(VALUE_UNDEFINED);
    const struct {
        const char* what;
        std::vector<uint32_t> words;
    } cases[] = {
        {"nothing at all", {}},
        {"array longer than the data", {VALUE_ARRAY, 0x7fffffff}},
        {"kind word naming no kind", {77}},
        {"data ending inside an int32", {VALUE_INT32}},
        {"data ending inside an array", {VALUE_ARRAY, 3, VALUE_INT32, 4}},
        {"string without its text", {VALUE_STRING}},
        {"nesting past the limit", deep},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> words = c.words;
        IBuffer buffer(words.data(), int(words.size() * 4), buffer_fixed, 1, false);
        RValue value = RealValue(1);
        EXPECT_FALSE(Value_Deserialise(&value, &buffer)) << c.what;
        EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED) << c.what;
    }
}

// Pointers to objects are not saved, so such values read back undefined rather than as null structs.
TEST_F(ValueSerialise, KindsWhosePointerIsNotSavedComeBackUndefined) {
    for (uint32_t kind : std::initializer_list<uint32_t>{VALUE_OBJECT, VALUE_VEC3, VALUE_ACCESSOR, VALUE_ITERATOR,
                                                         0x80000000u | VALUE_OBJECT}) {
        uint32_t word = kind;
        IBuffer buffer(&word, 4, buffer_fixed, 1, false);
        RValue value = RealValue(1);
        EXPECT_TRUE(Value_Deserialise(&value, &buffer)) << kind;
        EXPECT_EQ(value.kind, VALUE_UNDEFINED) << kind;
    }
}

}  // namespace
