/*
 * Checks how builtins read their arguments: which kinds each Value_GetArg function accepts, what
 * it converts them to, and what it reports and returns for the rest. The fixture stands in for a
 * running builtin by pointing Builtin_Current at a record of its own, since the reports take the
 * builtin's name from there. ReportCapture gathers the reports, which are compared word for word.
 * The last test goes without the fixture and makes real nested calls through VM_CallBuiltin, to
 * see that the name follows the call.
 */
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/memory/ScratchArena.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/code/VMCall.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace {

// Chooses the Value_GetArg function that a row of the table goes through.
enum Reader { REAL, FLOAT, INT32, UINT32, INT64, BOOL, POINTER, PTR, STRING };

// Calls the chosen reader on argument 0 and turns its answer into text, so that one table can hold
// expectations for readers with different return types. A null pointer printed with %p becomes
// "(nil)", the spelling that the PTR row for a refused real expects.
std::string Read(Reader reader, const RValue* args) {
    char text[64];
    switch (reader) {
    case REAL: std::snprintf(text, sizeof text, "%.17g", Value_GetArgReal(args, 0)); break;
    case FLOAT: std::snprintf(text, sizeof text, "%.9g", static_cast<double>(Value_GetArgFloat(args, 0))); break;
    case INT32: std::snprintf(text, sizeof text, "%d", Value_GetArgInt32(args, 0)); break;
    case UINT32: std::snprintf(text, sizeof text, "%u", Value_GetArgUInt32(args, 0)); break;
    case INT64: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Value_GetArgInt64(args, 0))); break;
    case BOOL: return Value_GetArgBool(args, 0) ? "true" : "false";
    case POINTER: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Value_GetArgPointer(args, 0))); break;
    case PTR: std::snprintf(text, sizeof text, "%p", Value_GetArgPtr(args, 0)); break;
    // The returned std::string holds its own copy of the characters, so the comparison does not
    // depend on how long the reader's text lives.
    case STRING: return Value_GetArgString(args, 0);
    }
    return text;
}

// The report for a refused argument, in the form ReportCapture leaves it, with a single line break
// at the end. The number is fixed at 1 because Read passes index 0 and these reports count from
// one.
std::string Refusal(const char* kind, const char* expecting) {
    return std::string("ERROR!!! :: test_builtin argument 1 incorrect type (") + kind + ") " + expecting + "\n";
}

// Gives each test a current builtin named "test_builtin" and, through ObjectTest, the deletion of
// the objects it makes.
class ArgumentReaders : public ObjectTest {
protected:
    void SetUp() override { Builtin_Current = &record_; }
    void TearDown() override {
        // The record is a member of the fixture and dies with it, so the global pointer must not
        // outlast the test.
        Builtin_Current = nullptr;
        ScratchArena_Reset();
        // This override hides the base version, which deletes the kept objects and puts the
        // collector's state back, so it has to be called by hand.
        ObjectTest::TearDown();
    }

private:
    // Only the name matters here, as the tests never call this record; hence the null function.
    BuiltinFunctionRecord record_ = {"test_builtin", nullptr, 1};
};

// Integers are cut toward zero, then narrowed: 4294967295.0 read as int32 goes through 64 bits as
// 0xFFFFFFFF, and its low half is -1. The uint32 reader does not wrap a real below the int32
// range: -3e9 gives 2147483648, which is 0x80000000, where wrapping would give 1294967296. Bools
// are true for 1 but false for 0.5 and -5.
TEST_F(ArgumentReaders, EachReaderTakesItsKindsAndNamesTheBuiltinOtherwise) {
    const struct {
        const char* name;
        // Texts are judged by how they begin. The real reader wants a digit first, so "-1" and "
        // 12" are refused, while the float reader takes "-1.5" but not a lone "-".
        RValue value;
        Reader reader;
        // A refused argument still yields a value, since the report does not throw here: 0 for
        // numbers, false for bools, null for pointers and the empty string for texts. The POINTER
        // reader differs and yields -1.
        const char* result;
        // Empty when the reader must accept the value in silence. Undefined is an example of how
        // far this depends on the reader: it is false as a bool and "undefined" as a string, yet
        // refused as a real.
        std::string report;
    } cases[] = {
        {"real", RealValue(2.5), REAL, "2.5", ""},
        {"int64 converted", RawValue(VALUE_INT64, 1LL << 40), REAL, "1099511627776", ""},
        {"digit-first text", StringValue("12"), REAL, "12", ""},
        {"hexadecimal text", StringValue("0x1F"), REAL, "31", ""},
        {"text with a blank first", StringValue(" 12"), REAL, "0", Refusal("string", "expecting a Number (TVGR)")},
        {"negative text is no real", StringValue("-1"), REAL, "0", Refusal("string", "expecting a Number (TVGR)")},
        {"undefined real", RawValue(VALUE_UNDEFINED, 0), REAL, "0", Refusal("undefined", "expecting a Number (TVGR)")},
        {"negative text is a float", StringValue("-1.5"), FLOAT, "-1.5", ""},
        {"lone minus is no float", StringValue("-"), FLOAT, "0", Refusal("string", "expecting a Number (TVGF)")},
        {"array float", RawValue(VALUE_ARRAY, 0), FLOAT, "0", Refusal("array", "expecting a Number (TVGF)")},
        {"int32 through 64 bits", RealValue(4294967295.0), INT32, "-1", ""},
        {"int32 truncates", RealValue(-3.9), INT32, "-3", ""},
        {"int64 low half", RawValue(VALUE_INT64, 0x100000007), INT32, "7", ""},
        {"ptr int32", RawValue(VALUE_PTR, 0), INT32, "0", Refusal("ptr", "expecting a Number (TVGI32)")},
        {"negative uint32", RealValue(-1.0), UINT32, "4294967295", ""},
        {"large uint32", RealValue(4294967295.0), UINT32, "4294967295", ""},
        {"negative uint32 out of range", RealValue(-3e9), UINT32, "2147483648", ""},
        {"bool uint32", BoolValue(true), UINT32, "1", ""},
        {"null uint32", RawValue(VALUE_NULL, 0), UINT32, "0", Refusal("null", "expecting a Number (TVGU32)")},
        {"int64 real", RealValue(1e15), INT64, "1000000000000000", ""},
        {"int64 text keeps 64 bits", StringValue("0x123456789"), INT64, "4886718345", ""},
        {"ref sign-extended", Int32Value(-2, VALUE_REF), INT64, "-2", ""},
        {"unset int64", RawValue(VALUE_UNSET, 0), INT64, "0", Refusal("unknown", "expecting a Number")},
        {"bool true", BoolValue(true), BOOL, "true", ""},
        {"real 0.5 false", RealValue(0.5), BOOL, "false", ""},
        {"pointer true", RawValue(VALUE_PTR, 8), BOOL, "true", ""},
        {"negative int64 false", RawValue(VALUE_INT64, -5), BOOL, "false", ""},
        {"undefined false", RawValue(VALUE_UNDEFINED, 0), BOOL, "false", ""},
        {"texts are no bools", StringValue("true"), BOOL, "false", Refusal("string", "expecting a Boolean (TVGB)")},
        {"real pointer", RealValue(4096.9), POINTER, "4096", ""},
        {"int32 pointer", Int32Value(-3), POINTER, "-3", ""},
        {"text pointer", StringValue("1"), POINTER, "-1", Refusal("string", "expecting a Number or Pointer")},
        {"ptr", RawValue(VALUE_PTR, 0x40), PTR, "0x40", ""},
        {"real is no ptr", RealValue(64), PTR, "(nil)", Refusal("number", "expecting a Pointer")},
        {"string", StringValue("abc"), STRING, "abc", ""},
        {"null string", RawValue(VALUE_STRING, 0), STRING, "", ""},
        {"fraction", RealValue(2.5), STRING, "2.50", ""},
        {"whole real", RealValue(3.0), STRING, "3", ""},
        {"bool", BoolValue(true), STRING, "1", ""},
        {"int64", RawValue(VALUE_INT64, -9), STRING, "-9", ""},
        {"undefined", RawValue(VALUE_UNDEFINED, 0), STRING, "undefined", ""},
        {"null is no string", RawValue(VALUE_NULL, 0), STRING, "", Refusal("null", "expecting a String (TVGS)")},
        {"unset is no string", RawValue(VALUE_UNSET, 0), STRING, "", Refusal("unknown", "expecting a String (TVGS)")},
    };
    for (const auto& c : cases) {
        // A capture for each row starts with no lines, so a report cannot be counted against the
        // next row.
        ReportCapture capture;
        RValue value = c.value;
        EXPECT_EQ(Read(c.reader, &value), c.result) << c.name;
        // Joining the lines lets one comparison cover both a missing report and a surplus one.
        std::string reported;
        for (const std::string& line : capture.Lines()) reported += line;
        EXPECT_EQ(reported, c.report) << c.name;
        ReleaseBuilt(&value);
    }
}

// The same index 2 is named "argument 3" by the real reader and "argument 2" by the array reader.
// The expected lines hold both ways of counting, in the order of the calls.
TEST_F(ArgumentReaders, ArgumentNumbersCountFromOneExceptForArrays) {
    ReportCapture capture;
    RValue args[3] = {RealValue(1), RealValue(2), RawValue(VALUE_UNDEFINED, 0)};
    EXPECT_EQ(Value_GetArgReal(args, 2), 0.0);
    EXPECT_EQ(Value_GetArgArray(args, 2, false), nullptr);
    auto* immutable = Make<RefDynamicArrayOfRValue>();
    immutable->arrayFlags = RefDynamicArrayOfRValue::IMMUTABLE;
    args[1] = ArrayValue(immutable);
    EXPECT_EQ(Value_GetArgArray(args, 1, false), immutable);
    // The last parameter asks for an array that may be changed. The immutable array passed with
    // false just above and is refused with true.
    EXPECT_EQ(Value_GetArgArray(args, 1, true), nullptr);
    // The kind alone is not enough: an array value with a null pointer is reported as no array.
    args[0] = RawValue(VALUE_ARRAY, 0);
    EXPECT_EQ(Value_GetArgArray(args, 0, false), nullptr);
    const std::vector<std::string> expected = {
        "ERROR!!! :: test_builtin argument 3 incorrect type (undefined) expecting a Number (TVGR)\n",
        "ERROR!!! :: test_builtin :: argument 2 is not an array\n",
        "ERROR!!! :: test_builtin :: argument 1 cannot be an immutable array\n",
        "ERROR!!! :: test_builtin :: argument 0 is not an array\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

// Does nothing and leaves the result as it was. The tests need a function whose address they can
// recognise.
void Nothing(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

// A method object passes as a struct, but an instance and a null object do not, although the
// reports call both of them "struct". As with arrays, the method reader's report counts from zero,
// so index 0 is "argument 0", while the struct and pointer readers count from one.
TEST_F(ArgumentReaders, StructsAndMethods) {
    ReportCapture capture;
    TVObjectBase* plain = NewStruct();
    CScriptRef* method = Keep(Method_CreateNative(Nothing, 0, false));
    CInstance* instance = Make<CInstance>(0.0f, 0.0f, 100001, -1, false);
    RValue args[] = {ObjectValue(plain), ObjectValue(method), ObjectValue(instance), RawValue(VALUE_OBJECT, 0)};
    EXPECT_EQ(Value_GetArgStruct(args, 0), plain);
    EXPECT_EQ(Value_GetArgStruct(args, 1), method);
    EXPECT_EQ(Value_GetArgStruct(args, 2), nullptr);
    EXPECT_EQ(Value_GetArgStruct(args, 3), nullptr);
    EXPECT_EQ(Value_GetArgPtr(args, 1), nullptr);
    // An argument that already holds a method is answered with its own slot in args, not with a
    // new value.
    EXPECT_EQ(Value_GetArgMethod(args, 1, nullptr, nullptr), &args[1]);
    EXPECT_EQ(Value_GetArgMethod(args, 0, nullptr, nullptr), nullptr);
    const std::vector<std::string> expected = {
        "ERROR!!! :: test_builtin argument 3 incorrect type (struct) needs to be a struct\n",
        "ERROR!!! :: test_builtin argument 4 incorrect type (struct) needs to be a struct\n",
        "ERROR!!! :: test_builtin argument 2 incorrect type (method) expecting a Pointer\n",
        "ERROR!!! :: test_builtin :: argument 0 is neither a method or a function\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

// A number that is the id of a registered builtin is turned into a method object wrapping that
// builtin's function. An id of -1 is refused, and so is the builtin's name given as text.
TEST_F(ArgumentReaders, NumbersNamingABuiltinBecomeMethods) {
    Code_Function_Add("test_nothing", Nothing, 0);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_IndexOf("test_nothing", &id));
    RValue args[] = {RealValue(id), Int32Value(-1), StringValue("test_nothing")};
    const RValue* method = Value_GetArgMethod(args, 0, nullptr, nullptr);
    // The checks down to the object's kind are ASSERTs because the lines after them follow the
    // pointer and cast the object, which would crash on a wrong answer.
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(Value_Kind(method), VALUE_OBJECT);
    ASSERT_EQ(method->object->objectKind, OBJECT_KIND_METHOD);
    // The reader made this object, so the fixture does not know it until it is handed over here
    // for deletion.
    Keep(method->object);
    EXPECT_EQ(static_cast<CScriptRef*>(method->object)->nativeFunction, Nothing);

    ReportCapture capture;
    EXPECT_EQ(Value_GetArgMethod(args, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(Value_GetArgMethod(args, 2, nullptr, nullptr), nullptr);
    const std::vector<std::string> expected = {
        "ERROR!!! :: test_builtin :: argument 1 is neither a method or a function\n",
        "ERROR!!! :: test_builtin :: argument 2 is neither a method or a function\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
    Value_Free(&args[2]);
    Code_Function_FreeAll();
}

// A builtin that reads its argument as a real, and one that calls it with a text.
void ReadsReal(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Value_GetArgReal(args, 0));
}

// A builtin is a plain function and cannot capture anything, so the id that CallsReadsReal needs
// reaches it through this variable. The test sets it before making the call.
int32_t s_readsRealId = -1;

void CallsReadsReal(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    RValue* pointers[] = {&args[0]};
    // The inner builtin refuses the text under its own name. When it returns, the outer one must
    // be current again, or the next report would name the wrong builtin.
    VM_CallBuiltin(self, other, result, 1, s_readsRealId, pointers);
    // Read only for the report that the text causes; the answer is of no use.
    Value_GetArgBool(args, 0);
}

// Nothing here sets Builtin_Current, so the names in the reports come from VM_CallBuiltin itself.
// The inner report comes first, as the outer builtin reads its argument only after the nested
// call.
TEST(ArgumentReaderNames, TheInnermostRunningBuiltinIsNamed) {
    Code_Function_Add("test_reads_real", ReadsReal, 1);
    ASSERT_TRUE(Code_Function_IndexOf("test_reads_real", &s_readsRealId));
    Code_Function_Add("test_calls_reads_real", CallsReadsReal, 1);
    int32_t outer = -1;
    ASSERT_TRUE(Code_Function_IndexOf("test_calls_reads_real", &outer));

    ReportCapture capture;
    RValue text = StringValue("abc");
    RValue result = RawValue(VALUE_UNDEFINED, 0);
    RValue* pointers[] = {&text};
    VM_CallBuiltin(nullptr, nullptr, result, 1, outer, pointers);
    const std::vector<std::string> expected = {
        "ERROR!!! :: test_reads_real argument 1 incorrect type (string) expecting a Number (TVGR)\n",
        "ERROR!!! :: test_calls_reads_real argument 1 incorrect type (string) expecting a Boolean (TVGB)\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
    Value_Free(&text);
    Code_Function_FreeAll();
}

}  // namespace
