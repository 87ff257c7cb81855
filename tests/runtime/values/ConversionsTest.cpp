/*
 * Checks how script values turn into reals, integers, bools, pointers and hash keys, and how typed
 * slots of raw bytes turn into values. One large table pairs a value and a conversion with the
 * expected result and the expected report, and both are compared as text. Structs are tested
 * apart, because they convert through a valueOf method that may sit on the struct or on its
 * prototype. Conversions that fail still return a value, such as 0, false or a null pointer, next
 * to their report.
 */
#include "runtime/values/Conversions.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Picks which conversion ResultText runs, so that one table can hold cases for all five.
enum Conversion { REAL, INT32, INT64, BOOL, POINTER };

// Turns each result into text, which lets five result types share one expected column. It also
// makes NaN comparable, since NaN is not equal to itself as a number but prints as nan. Seventeen
// significant digits are enough to tell any two doubles apart.
std::string ResultText(Conversion conversion, const RValue* value) {
    char text[64];
    switch (conversion) {
    case REAL: std::snprintf(text, sizeof text, "%.17g", Value_ToReal(value)); break;
    case INT32: std::snprintf(text, sizeof text, "%d", Value_ToInt32(value)); break;
    case INT64: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Value_ToInt64(value))); break;
    // Returns at once because it needs no buffer. The other cases fill the buffer and leave the
    // switch.
    case BOOL: return Value_ToBool(value) ? "true" : "false";
    case POINTER: std::snprintf(text, sizeof text, "%p", Value_ToPointer(value)); break;
    }
    return text;
}

// Joins the captured lines into one string, so an empty result means that nothing was reported.
std::string Reported(const ReportCapture& capture) {
    std::string all;
    for (const std::string& line : capture.Lines()) all += line;
    return all;
}

// Adds the prefix and line end that a report carries, which leaves only the message itself in the
// table.
std::string Error(const std::string& message) { return "ERROR!!! :: " + message + "\n"; }

struct ConversionCase {
    const char* name;
    // May own a string. The loop that runs the case releases it, so a value can serve one case
    // only.
    RValue value;
    Conversion conversion;
    const char* result;
    std::string report;  // empty when nothing is reported
};

class Conversions : public ObjectTest {};

TEST_F(Conversions, EveryKindGivesItsReadingOrItsReport) {
    // Overflow depends on the source: the real 3e9 becomes -2147483648 as an int32, while the text
    // 99999999999 stops at 2147483647. For wide integers only the low half is kept, so
    // 0x100000005, which is 4294967301, gives 5. A number is true only above 0.5, which makes
    // negative integers false. The array cases carry the made-up address 0x1000, so their
    // conversions must decide by kind and not follow the pointer.
    const ConversionCase cases[] = {
        {"real truncates toward zero", RealValue(3.9), INT32, "3", ""},
        {"negative real truncates toward zero", RealValue(-3.9), INT32, "-3", ""},
        {"real beyond int32 is the most negative", RealValue(3e9), INT32, "-2147483648", ""},
        {"NaN to int32 is the most negative", RealValue(kNaN), INT32, "-2147483648", ""},
        {"real fits int64", RealValue(3e9), INT64, "3000000000", ""},
        {"NaN to int64 is 0", RealValue(kNaN), INT64, "0", ""},
        {"+infinity to int64 is the largest", RealValue(kInf), INT64, "9223372036854775807", ""},
        {"-infinity to int64 is the most negative", RealValue(-kInf), INT64, "-9223372036854775808", ""},
        {"finite real beyond int64 is the most negative", RealValue(1e19), INT64, "-9223372036854775808", ""},
        {"real 0.5 is false", RealValue(0.5), BOOL, "false", ""},
        {"real above 0.5 is true", RealValue(0.51), BOOL, "true", ""},
        {"NaN is false", RealValue(kNaN), BOOL, "false", ""},
        {"real to pointer truncates", RealValue(4096.7), POINTER, "0x1000", ""},
        {"bool is its double", BoolValue(true), REAL, "1", ""},
        {"bool to int32", BoolValue(true), INT32, "1", ""},

        {"text number", StringValue("12.5"), REAL, "12.5", ""},
        {"text with leading blank", StringValue(" 12"), REAL, "12", ""},
        {"binary text", StringValue("0b101"), REAL, "5", ""},
        {"ref text", StringValue("ref 12"), REAL, "12", ""},
        {"trailing characters ignored", StringValue("7abc"), REAL, "7", ""},
        {"word to real", StringValue("abc"), REAL, "0", Error("unable to convert string \"abc\" to number")},
        {"binary text to int32", StringValue("0b101"), INT32, "5", ""},
        {"int32 text saturates", StringValue("99999999999"), INT32, "2147483647", ""},
        {"negative int32 text saturates", StringValue("-99999999999"), INT32, "-2147483648", ""},
        {"ref text is no integer", StringValue("ref 12"), INT32, "0",
         Error("unable to convert string \"ref 12\" to integer")},
        {"int64 text", StringValue("99999999999"), INT64, "99999999999", ""},
        {"word to int64", StringValue("abc"), INT64, "0", Error("unable to convert string \"abc\" to int64")},
        {"true in capitals", StringValue("TRUE"), BOOL, "true", ""},
        {"false word", StringValue("False"), BOOL, "false", ""},
        {"number text to bool", StringValue("0.6"), BOOL, "true", ""},
        {"yes is no bool", StringValue("yes"), BOOL, "false", Error("unable to convert string \"yes\" to bool")},
        {"text to pointer is hexadecimal", StringValue("ff"), POINTER, "0xff", ""},
        {"null string record to real", RawValue(VALUE_STRING, 0), REAL, "0", ""},
        {"null string record to bool", RawValue(VALUE_STRING, 0), BOOL, "false", ""},
        {"null string record to pointer", RawValue(VALUE_STRING, 0), POINTER, "(nil)", ""},

        {"array to real", RawValue(VALUE_ARRAY, 0x1000), REAL, "0", Error("REAL argument incorrect type array")},
        {"array to int32", RawValue(VALUE_ARRAY, 0x1000), INT32, "0", Error("I32 argument is array")},
        {"array to int64", RawValue(VALUE_ARRAY, 0x1000), INT64, "0", Error("INT64 argument is array")},
        {"array to bool", RawValue(VALUE_ARRAY, 0x1000), BOOL, "false", Error("bool argument is array")},
        {"array to pointer", RawValue(VALUE_ARRAY, 0x1000), POINTER, "0x1000", ""},

        {"ptr to real", RawValue(VALUE_PTR, 0x100000005), REAL, "0", Error("REAL argument incorrect type ptr")},
        {"ptr to int32 keeps the low half", RawValue(VALUE_PTR, 0x100000005), INT32, "5", ""},
        {"ptr to int64", RawValue(VALUE_PTR, 0x100000005), INT64, "4294967301", ""},
        {"ptr to bool", RawValue(VALUE_PTR, 0x10), BOOL, "true", ""},
        {"null ptr to bool", RawValue(VALUE_PTR, 0), BOOL, "false", ""},

        {"undefined to real", RawValue(VALUE_UNDEFINED, 0), REAL, "0", Error("REAL argument incorrect type undefined")},
        {"undefined to int32", RawValue(VALUE_UNDEFINED, 0), INT32, "0", Error("I32 argument is undefined")},
        {"undefined to int64", RawValue(VALUE_UNDEFINED, 0), INT64, "0", Error("I64 argument is undefined")},
        {"undefined to bool", RawValue(VALUE_UNDEFINED, 0), BOOL, "false", ""},
        {"undefined to pointer", RawValue(VALUE_UNDEFINED, 0), POINTER, "(nil)", Error("PTR argument is undefined")},

        {"int32 widened", Int32Value(-7), REAL, "-7", ""},
        {"int32 sign-extended", Int32Value(-7), INT64, "-7", ""},
        {"negative int32 is false", Int32Value(-7), BOOL, "false", ""},
        {"int32 to pointer sign-extended", Int32Value(-1), POINTER, "0xffffffffffffffff", ""},
        {"ref reads like int32", Int32Value(9, VALUE_REF), REAL, "9", ""},
        {"int64 converted", RawValue(VALUE_INT64, 0x100000005), REAL, "4294967301", ""},
        {"int64 low half", RawValue(VALUE_INT64, 0x100000005), INT32, "5", ""},
        {"negative int64 is false", RawValue(VALUE_INT64, -1), BOOL, "false", ""},

        {"unset to real", RawValue(VALUE_UNSET, 0), REAL, "0", Error("REAL argument is unset")},
        {"unset to int32", RawValue(VALUE_UNSET, 0), INT32, "0", Error("I32 argument is unset")},
        {"unset to int64", RawValue(VALUE_UNSET, 0), INT64, "0", Error("I64 argument is unset")},
        {"unset to bool", RawValue(VALUE_UNSET, 0), BOOL, "false", Error("bool argument is unset")},
        {"unset to pointer", RawValue(VALUE_UNSET, 0), POINTER, "(nil)", Error("PTR argument is unset")},

        {"vec3 to real", RawValue(VALUE_VEC3, 0), REAL, "0", Error("REAL argument incorrect type vec3")},
        {"null to real", RawValue(VALUE_NULL, 0), REAL, "0", Error("REAL argument incorrect type null")},
        {"null to int32", RawValue(VALUE_NULL, 0), INT32, "0", Error("I32 argument incorrect type 12")},
        {"accessor to int64", RawValue(VALUE_ACCESSOR, 0), INT64, "0", Error("I64 argument incorrect type 11")},
        {"null to bool", RawValue(VALUE_NULL, 0), BOOL, "false", Error("bool argument incorrect type 12")},
        {"iterator to pointer", RawValue(VALUE_ITERATOR, 0), POINTER, "(nil)", Error("PTR argument incorrect type 14")},

        {"struct without object to real", RawValue(VALUE_OBJECT, 0), REAL, "0", ""},
        {"struct without object to bool", RawValue(VALUE_OBJECT, 0), BOOL, "false", ""},
        {"struct without valueOf is NaN", ObjectValue(NewStruct()), REAL, "nan", ""},
        {"NaN of a struct to int32", ObjectValue(NewStruct()), INT32, "-2147483648", ""},
        {"struct to bool", ObjectValue(NewStruct()), BOOL, "true", ""},
    };
    for (const ConversionCase& c : cases) {
        // A new capture for each case keeps one case's report from being counted against the next.
        ReportCapture capture;
        // The table is const and the release needs a value it can change. The copy shares the
        // payload, so releasing it releases what the table entry holds.
        RValue value = c.value;
        EXPECT_EQ(ResultText(c.conversion, &value), c.result) << c.name;
        EXPECT_EQ(Reported(capture), c.report) << c.name;
        ReleaseBuilt(&value);
    }
}

// Returns a number with a fraction, so a real conversion that keeps 7.75 can be told from an
// integer one that cuts it to 7.
void ValueOfSeven(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 7.75); }

TEST_F(Conversions, StructsConvertThroughTheirValueOf) {
    TVObjectBase* object = NewStruct();
    object->AddObject("valueOf", Keep(Method_CreateNative(ValueOfSeven, 0, false)), 6);
    const RValue value = ObjectValue(object);
    EXPECT_EQ(Value_ToReal(&value), 7.75);
    EXPECT_EQ(Value_ToInt32(&value), 7);
    EXPECT_EQ(Value_ToInt64(&value), 7);
    // A pointer conversion does not go through valueOf: it gives the address of the struct itself.
    EXPECT_EQ(Value_ToPointer(&value), object);
    // Inherited from a prototype as well.
    TVObjectBase* derived = NewStruct();
    // The derived struct has no valueOf of its own, so the method must be found by way of its
    // prototype.
    derived->prototype = object;
    const RValue derivedValue = ObjectValue(derived);
    EXPECT_EQ(Value_ToReal(&derivedValue), 7.75);
}

TEST_F(Conversions, InlineRealReaderTakesTheSlowPathForOtherKinds) {
    const RValue real = RealValue(2.5);
    // The payload is the integer 40. Reading its bits directly as a double would give a tiny
    // number near zero, so a result of 40.0 shows that it was converted.
    const RValue int64 = RawValue(VALUE_INT64, 40);
    EXPECT_EQ(Value_GetRealInline(&real), 2.5);
    EXPECT_EQ(Value_GetRealInline(&int64), 40.0);
}

TEST_F(Conversions, HashKeys) {
    auto* array = Make<RefDynamicArrayOfRValue>();
    FillArray(array, {RealValue(1)});
    // An array hashes by the low 32 bits of the address of its items. That address differs from
    // run to run, so the expected value is worked out here.
    const auto itemsAddress = static_cast<int32_t>(reinterpret_cast<uintptr_t>(array->items));
    // Reals are cut toward zero, so -7.9 gives -7, and 1e10 does not fit and gives INT32_MIN. The
    // usual CRC-32 of abc is 0x352441C2, and without the final inversion it reads 0xCADBBE3D. The
    // int64 0x700000009 keeps its low half, 9. The payload of a bool is a double, and the low 32
    // bits of 1.0 are zero, so true hashes to 0.
    struct {
        const char* name;
        RValue value;
        int32_t hash;
    } cases[] = {
        {"real truncated", RealValue(-7.9), -7},
        {"real beyond int32", RealValue(1e10), INT32_MIN},
        // The CRC-32 register without the final inversion.
        {"text", StringValue("abc"), static_cast<int32_t>(0xCADBBE3Du)},
        {"empty text", StringValue(""), -1},
        {"null string record", RawValue(VALUE_STRING, 0), 0},
        {"array by its items", ArrayValue(array), itemsAddress},
        {"null array", RawValue(VALUE_ARRAY, 0), 0},
        {"undefined", RawValue(VALUE_UNDEFINED, 0), 1},
        {"int64 low half", RawValue(VALUE_INT64, 0x700000009), 9},
        {"bool by its payload bits", BoolValue(true), 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Value_Hash(&c.value), c.hash) << c.name;
        ReleaseBuilt(&c.value);
    }
    // Starts after the table, so it holds only the report made by the unset value.
    ReportCapture capture;
    const RValue unset = RawValue(VALUE_UNSET, 0);
    EXPECT_EQ(Value_Hash(&unset), 0);
    EXPECT_EQ(Reported(capture), Error("HASH argument is unset"));
}

TEST_F(Conversions, TypedSlotsOfTheInterpreterStack) {
    // The slots take 8, 4, 4, 8, 4, 16 and 8 bytes, 52 in all. Starting at offset 1 they end at
    // 53, which fits in the 64.
    unsigned char data[64] = {};
    const double real = 2.5;
    const float single = -1.5f;
    const int32_t int32 = -9;
    const int64_t int64 = 1LL << 40;
    CountedString record("text");
    CountedString* pointer = &record;
    const RValue whole = RawValue(VALUE_INT64, 77);
    // Unaligned on purpose: the fields follow each other without padding.
    unsigned char* p = data + 1;
    // Written in the order in which they are read back, as types 0 to 6. The int32 appears twice
    // because type 2 reads it as a number and type 4 reads it as a bool.
    for (const auto& [bytes, size] : {std::pair<const void*, size_t>{&real, 8}, {&single, 4}, {&int32, 4}, {&int64, 8},
                                      {&int32, 4}, {&whole, 16}, {&pointer, 8}}) {
        // Copied as bytes, since storing through a typed pointer would need an aligned address.
        std::memcpy(p, bytes, size);
        p += size;
    }
    // Type 3 reads 1 << 40, which is 1099511627776. Type 4 reads the same -9 as type 2 and gives
    // true, stored as 1.0. Here a nonzero integer is enough, unlike in Value_ToBool, where a
    // negative int32 is false.
    const struct {
        int type;
        uint32_t kind;
        double real;
        size_t size;
    } cases[] = {
        {0, VALUE_REAL, 2.5, 8}, {1, VALUE_REAL, -1.5, 4}, {2, VALUE_REAL, -9, 4},
        {3, VALUE_REAL, 1099511627776.0, 8}, {4, VALUE_BOOL, 1.0, 4},
    };
    const unsigned char* at = data + 1;
    // Left without a start value on purpose: each read overwrites it and does not depend on what
    // was there.
    RValue value;
    for (const auto& c : cases) {
        // The returned address is the start of the next slot. It moves by the size of the slot and
        // not by that of an RValue, so an error in one size would shift all later reads.
        const unsigned char* next = Value_FromTypedSlot(&value, c.type, at);
        EXPECT_EQ(next, at + c.size) << c.type;
        EXPECT_EQ(Value_Kind(&value), c.kind) << c.type;
        EXPECT_EQ(value.real, c.real) << c.type;
        at = next;
    }
    // A type 5 slot holds a whole 16-byte RValue, and its own kind, int64, comes through
    // unchanged.
    at = Value_FromTypedSlot(&value, 5, at);
    EXPECT_EQ(Value_Kind(&value), VALUE_INT64);
    EXPECT_EQ(value.v64, 77);
    at = Value_FromTypedSlot(&value, 6, at);
    // The value refers to the same record and not to a copy of its text.
    EXPECT_EQ(value.str, &record);
    EXPECT_EQ(record.refs, 1);
    // All seven slots have been read, so the reader must stand exactly where the writer stopped.
    EXPECT_EQ(at, p);
    // Type 9 takes no bytes and gives undefined.
    EXPECT_EQ(Value_FromTypedSlot(&value, 9, at), at);
    EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED);
    // The previous read left the kind undefined. Setting it to real first shows that type 7, which
    // also takes no bytes, does not make the value undefined as type 9 does.
    value.kind = VALUE_REAL;
    EXPECT_EQ(Value_FromTypedSlot(&value, 7, at), at);
    EXPECT_EQ(Value_Kind(&value), VALUE_REAL);
    // The record itself is a local variable, so only its text has to be given back to the memory
    // manager.
    MemoryManager_Free(record.text);
}

}  // namespace
