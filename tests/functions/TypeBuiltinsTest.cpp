/*
 * Checks the builtins that test, name and convert the type of a value. Tables pair values of many
 * kinds with the expected answer and, where one is due, the expected report. The fixture adds to
 * ValueCalls small makers for objects, methods and instances, so that rows can build them in
 * place. Some tests change global state such as g_GlobalObject or the objectName hook of
 * Instance_Lists, and these set it back before they end so that later tests are not affected.
 */
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"

#include "ValueCalls.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueCases.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Nothing depends on what this does. Its address identifies a constructor method, and its name is
// the one that is shortened to "Point" and looked up in prototype chains.
RValue* ovl_Script_Point(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

// A copy that holds a reference of its own, for a value passed to several calls.
RValue Shared(const RValue& value) {
    RValue copy;
    Value_InitCopy(&copy, &value);
    return copy;
}

// Makers for values that rows need in several variants. What they allocate goes through Keep.
class TypeBuiltins : public ValueCalls {
protected:
    // Name and prototype are set directly, so a test can build a chain, or an object lacking
    // either one, without running a constructor.
    TVObjectBase* NewObject(int32_t objectKind, const char* className = nullptr,
                            TVObjectBase* prototype = nullptr) {
        TVObjectBase* object = Keep(TVObjectBase::Allocate(0, VALUE_UNSET, objectKind, false));
        object->className = className;
        object->prototype = prototype;
        return object;
    }
    RValue Method() { return ObjectValue(Keep(Method_CreateNative(Runner_DoNothing, 0, false))); }
    // The object index is the one thing that varies, because is_instanceof looks up the instance's
    // object name by it.
    RValue Instance(int32_t objectIndex) { return ObjectValue(Keep(new CInstance(0, 0, 100001, objectIndex, false))); }
};

// instanceof is registered with 1 argument, but it can still be called with two, and a test below
// expects it to report that itself.
TEST_F(TypeBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_ptr", 1}, {"is_undefined", 1}, {"is_int32", 1},
        {"is_int64", 1}, {"is_bool", 1}, {"is_numeric", 1}, {"is_struct", 1}, {"is_method", 1},
        {"is_callable", 1}, {"is_nan", 1}, {"is_infinity", 1}, {"typeof", 1}, {"instanceof", 1},
        {"is_instanceof", 2}, {"real", 1}, {"bool", 1}, {"int64", 1}, {"ptr", 1}, {"tvAsm", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

// Runs every listed test on every value, so a wrong true is caught as well as a wrong false. Some
// answers do not follow from the type name: methods and weak references also pass is_struct, while
// an instance and a null object are called "struct" by typeof yet fail it. A real with an upper
// bit set in its kind fails is_real but still passes is_numeric and is named "number".
TEST_F(TypeBuiltins, KindTestsOverEveryKind) {
    const char* const tests[] = {"is_real",  "is_string", "is_array",   "is_ptr",    "is_undefined", "is_int32",
                                 "is_int64", "is_bool",   "is_numeric", "is_struct", "is_method"};
    const struct {
        const char* what;
        RValue value;
        // Tests missing from this set must answer false, so a test added to the list above also
        // needs adding to the rows it is true for.
        std::set<std::string> trueFor;
        const char* typeName;
    } cases[] = {
        {"real", RealValue(1), {"is_real", "is_numeric"}, "number"},
        {"string", StringValue("1"), {"is_string"}, "string"},
        {"array", Array({}), {"is_array"}, "array"},
        {"ptr", RawValue(VALUE_PTR, 8), {"is_ptr"}, "ptr"},
        {"vec3", RawValue(VALUE_VEC3, 0), {}, "vec3"},
        {"undefined", RawValue(VALUE_UNDEFINED, 0), {"is_undefined"}, "undefined"},
        {"struct", ObjectValue(NewObject(OBJECT_KIND_STRUCT)), {"is_struct"}, "struct"},
        {"method", Method(), {"is_struct", "is_method"}, "method"},
        {"weak reference", ObjectValue(NewObject(OBJECT_KIND_WEAKREF)), {"is_struct"}, "struct"},
        {"instance", Instance(0), {}, "struct"},
        {"null object", RawValue(VALUE_OBJECT, 0), {}, "struct"},
        {"int32", Int32Value(1), {"is_int32", "is_numeric"}, "int32"},
        {"vec4", RawValue(VALUE_VEC4, 0), {}, "vec4"},
        {"vec44", RawValue(VALUE_VEC44, 0), {}, "vec44"},
        {"int64", RawValue(VALUE_INT64, 1), {"is_int64", "is_numeric"}, "int64"},
        {"accessor", RawValue(VALUE_ACCESSOR, 0), {}, "accessor"},
        {"null", RawValue(VALUE_NULL, 0), {}, "null"},
        {"bool", BoolValue(true), {"is_bool", "is_numeric"}, "bool"},
        {"iterator", RawValue(VALUE_ITERATOR, 0), {}, "iterator"},
        {"ref", Int32Value(3, VALUE_REF), {"is_numeric"}, "ref"},
        {"a kind past the last", RawValue(16, 0), {}, "unknown"},
        {"a real with marks in the upper bits", RawValue(VALUE_REAL | 0x80000000u, 0), {"is_numeric"}, "number"},
    };
    for (const auto& c : cases) {
        // A row's value goes into twelve calls, eleven tests and typeof, so each call gets a copy
        // with its own reference.
        for (const char* test : tests)
            EXPECT_EQ(Truth(test, {Shared(c.value)}), c.trueFor.count(test) == 1) << test << " of " << c.what;
        EXPECT_EQ(Text("typeof", {Shared(c.value)}), c.typeName) << c.what;
    }
    // The calls were given copies, so the table still holds its own references. They are let go
    // here, once no row is read again.
    for (const auto& c : cases) ReleaseBuilt(const_cast<RValue*>(&c.value));
}

// Kept apart from the table above because an unset value has no type name: the answer is undefined
// and comes with a report.
TEST_F(TypeBuiltins, TypeofOfUnsetIsReported) {
    ReportCapture capture;
    EXPECT_EQ(Value_Kind(&CallWith("typeof", {RawValue(VALUE_UNSET, 0)})), VALUE_UNDEFINED);
    ExpectOnlyReport(capture, "typeof : argument is unset");
}

// A number is callable when it names something that exists: a builtin from 0 up to Builtin_Count()
// - 1, or a script from CALLABLE_SCRIPT_BASE upwards. The kind of number does not matter, as the
// rows use reals, an int32 and an int64. A string is not callable, even when its text is the name
// of a builtin.
TEST_F(TypeBuiltins, CallableValuesNameABuiltinOrAScript) {
    TestScripts scripts;
    // The first script added gets the id CALLABLE_SCRIPT_BASE itself, so with this one script the
    // next id is missing.
    scripts.Add("ovl_Script_Point", ovl_Script_Point);
    const struct {
        const char* what;
        RValue value;
        bool callable;
    } cases[] = {
        {"builtin 0", RealValue(0), true},
        {"the last builtin", Int32Value(Builtin_Count() - 1), true},
        {"past the builtins", RealValue(Builtin_Count()), false},
        {"-1", RealValue(-1), false},
        {"a script by id", RawValue(VALUE_INT64, CALLABLE_SCRIPT_BASE), true},
        {"a missing script", RealValue(CALLABLE_SCRIPT_BASE + 1), false},
        {"a method", Method(), true},
        {"a struct", ObjectValue(NewObject(OBJECT_KIND_STRUCT)), false},
        {"a string", StringValue("random"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Truth("is_callable", {c.value}), c.callable) << c.what;
}

// Text is judged by the number it converts to, and text without a number counts as NaN: "abc"
// does, but "12abc" does not because it starts with one. Arrays, structs and undefined count as
// NaN too, while unset and null are neither. The same failed conversion makes real report an
// error, so these tests have to try it quietly.
TEST_F(TypeBuiltins, NanAndInfinityTestsReportNothing) {
    const struct {
        const char* what;
        RValue value;
        bool nan;
        bool infinity;
    } cases[] = {
        {"a word", StringValue("abc"), true, false},
        {"a number and more", StringValue("12abc"), false, false},
        {"a binary number", StringValue("0b12"), false, false},
        {"the text nan", StringValue("nan"), true, false},
        {"the text -inf", StringValue("-inf"), false, true},
        {"a reference text", StringValue("ref 3"), false, false},
        {"the empty text", StringValue(""), true, false},
        {"a string without text", RawValue(VALUE_STRING, 0), true, false},
        {"an array", Array({}), true, false},
        {"undefined", RawValue(VALUE_UNDEFINED, 0), true, false},
        {"a struct", ObjectValue(NewObject(OBJECT_KIND_STRUCT)), true, false},
        {"NaN", RealValue(kNaN), true, false},
        {"infinity", RealValue(-kInf), false, true},
        {"a number", RealValue(5), false, false},
        {"an int64", RawValue(VALUE_INT64, 5), false, false},
        {"a bool", BoolValue(false), false, false},
        {"unset", RawValue(VALUE_UNSET, 0), false, false},
        {"null", RawValue(VALUE_NULL, 0), false, false},
    };
    // Cleared first because an earlier test may have left it set, which would fail the check in
    // the loop.
    Error_Happened = false;
    for (const auto& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Truth("is_nan", {Shared(c.value)}), c.nan) << c.what;
        EXPECT_EQ(Truth("is_infinity", {Shared(c.value)}), c.infinity) << c.what;
        EXPECT_TRUE(capture.Lines().empty()) << c.what;
        // A quiet conversion must switch suppression off again, whatever the outcome, or reports
        // after it could be lost.
        EXPECT_FALSE(Error_Suppress) << c.what;
        EXPECT_FALSE(Error_Happened) << c.what;
    }
    for (const auto& c : cases) ReleaseBuilt(const_cast<RValue*>(&c.value));
}

// The prototype's name is used when it has one, and otherwise the struct's own, so the struct
// "Own" with a nameless prototype answers "Own". A script's prefix is cut off, turning
// "ovl_Script_Point" into "Point", and a name that stops within the prefix gives "" and must not
// be read past its end. Objects that are not structs answer with a fixed word for their kind, or
// undefined.
TEST_F(TypeBuiltins, InstanceofNamesWhatMadeTheValue) {
    TVObjectBase* point = NewObject(OBJECT_KIND_STRUCT, "ovl_Script_Point");
    // A struct made from a literal has a numbered name, which instanceof must reduce to "struct"
    // without the 7.
    TVObjectBase* literal = NewObject(OBJECT_KIND_STRUCT, "___struct___7");
    const struct {
        const char* what;
        RValue value;
        const char* name;  // null: no answer
    } cases[] = {
        {"a constructed struct", ObjectValue(NewObject(OBJECT_KIND_STRUCT, "ovl_Script_Point", point)), "Point"},
        {"a literal", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, literal)), "struct"},
        {"a prototype without a name", ObjectValue(NewObject(OBJECT_KIND_STRUCT, "Own", NewObject(0))), "Own"},
        {"a plain name", ObjectValue(NewObject(OBJECT_KIND_STRUCT, "Vector")), "Vector"},
        {"no name", ObjectValue(NewObject(OBJECT_KIND_STRUCT)), "<unknown>"},
        {"a name that is only the prefix", ObjectValue(NewObject(OBJECT_KIND_STRUCT, "ovl_Script")), ""},
        {"an instance", Instance(0), "instance"},
        {"an accessor", ObjectValue(NewObject(OBJECT_KIND_ACCESSOR_PAIR)), "accessor"},
        {"a method", Method(), "function"},
        {"a weak reference", ObjectValue(NewObject(OBJECT_KIND_WEAKREF)), "weakref"},
        {"another object", ObjectValue(NewObject(OBJECT_KIND_CONTAINER)), nullptr},
        {"a number", RealValue(1), nullptr},
        {"a null object", RawValue(VALUE_OBJECT, 0), nullptr},
    };
    for (const auto& c : cases) {
        const RValue& answer = CallWith("instanceof", {c.value});
        // These rows expect no string, so they must leave the loop before the text is read.
        if (!c.name) {
            EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.what;
            continue;
        }
        ASSERT_EQ(Value_Kind(&answer), VALUE_STRING) << c.what;
        EXPECT_STREQ(answer.str->text, c.name) << c.what;
    }
    TVObjectBase* global = NewObject(OBJECT_KIND_STRUCT);
    // The object has no name and would otherwise answer "<unknown>". It is recognised as the
    // global one by being the object this pointer refers to.
    g_GlobalObject = global;
    EXPECT_EQ(Text("instanceof", {ObjectValue(global)}), "global");
    // Cleared so that later tests do not find a pointer to an object that belongs to this one.
    g_GlobalObject = nullptr;
    ReportCapture capture;
    EXPECT_EQ(Value_Kind(&CallWith("instanceof", {ObjectValue(global), RealValue(1)})), VALUE_UNDEFINED);
    ExpectOnlyReport(capture, "too many arguments to instanceof");
}

// The constructor is turned into a name, and the prototypes are searched for it. For a struct
// under middle the steps are "Middle", which differs, then "ovl_Script_Point", which matches. The
// search starts at the prototype, so a struct that merely carries the name itself is not an
// instance. Numbers that name no builtin or script match nothing.
TEST_F(TypeBuiltins, IsInstanceofLooksUpThePrototypeChain) {
    TestScripts scripts;
    scripts.Add("ovl_Script_Point", ovl_Script_Point);
    // A method stands for its constructor through compiledFunction, which is the same function
    // that was added as a script. It must therefore give the same answer as the script's id.
    auto* pointMethod = Keep(new CScriptRef(0, VALUE_UNSET));
    pointMethod->compiledFunction = ovl_Script_Point;
    auto* instanceLists = &Instance_Lists;
    const auto savedObjectName = instanceLists->objectName;
    // Gives object 4 the constructor's name and the others none, which is why Instance(4) matches
    // below and Instance(5) does not.
    instanceLists->objectName = [](int32_t index) -> const char* { return index == 4 ? "ovl_Script_Point" : nullptr; };

    // The chain under test runs from a struct to middle and on to point.
    TVObjectBase* point = NewObject(OBJECT_KIND_STRUCT, "ovl_Script_Point");
    TVObjectBase* middle = NewObject(OBJECT_KIND_STRUCT, "Middle", point);
    // The id of the one script added above.
    const RValue byId = RealValue(CALLABLE_SCRIPT_BASE);
    const struct {
        const char* what;
        RValue value;
        RValue constructor;
        bool is;
    } cases[] = {
        {"a prototype", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, point)), byId, true},
        {"a prototype further up", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, middle)), byId, true},
        {"the struct's own name is not tested", ObjectValue(NewObject(OBJECT_KIND_STRUCT, "ovl_Script_Point")), byId,
         false},
        {"a constructor method", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, middle)),
         ObjectValue(pointMethod), true},
        {"a builtin's name", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, NewObject(0, "random"))),
         RealValue(0), true},
        {"-1 names nothing", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, NewObject(0, "random"))),
         RealValue(-1), false},
        {"a missing script", ObjectValue(NewObject(OBJECT_KIND_STRUCT, nullptr, point)),
         RealValue(CALLABLE_SCRIPT_BASE + 1), false},
        {"an instance of the object", Instance(4), byId, true},
        {"an instance of another object", Instance(5), byId, false},
        {"a method is a function", Method(), ObjectValue(pointMethod), false},
        {"a number", RealValue(3), byId, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Truth("is_instanceof", {c.value, c.constructor}), c.is) << c.what;
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached
    // and the hook does not stay replaced.
    instanceLists->objectName = savedObjectName;
}

// A conversion that fails still answers with a zero of the target type, alongside its report. bool
// is true above 0.5, so 0.6 is true and 0.5 itself is false. int64 cuts towards zero, -2.9 giving
// -2, turns NaN into 0 and holds infinity at the largest value. ptr reads text as hexadecimal, so
// "ff" is 255. undefined is silently false for bool but reported by the others.
TEST_F(TypeBuiltins, ConversionsAndTheirReports) {
    using value_cases::Raw;
    const struct {
        const char* name;
        RValue value;
        // The kind is part of the expectation: a real with an extra bit in its kind must come out
        // as a plain real.
        RValue expected;
        const char* report;  // null: none
    } cases[] = {
        {"real", RealValue(2.5), RealValue(2.5), nullptr},
        {"real", RawValue(VALUE_REAL | 0x40000000u, std::bit_cast<int64_t>(1.5)), RealValue(1.5), nullptr},
        {"real", StringValue("12.5"), RealValue(12.5), nullptr},
        {"real", StringValue("0b101"), RealValue(5), nullptr},
        {"real", RawValue(VALUE_INT64, int64_t(1) << 40), RealValue(1099511627776.0), nullptr},
        {"real", BoolValue(true), RealValue(1), nullptr},
        {"real", StringValue("abc"), RealValue(0), "unable to convert string \"abc\" to number"},
        {"real", RawValue(VALUE_UNSET, 0), RealValue(0), "REAL argument is unset"},
        {"real", RawValue(VALUE_UNDEFINED, 0), RealValue(0), "REAL argument incorrect type undefined"},
        {"bool", RealValue(0.6), BoolValue(true), nullptr},
        {"bool", RealValue(0.5), BoolValue(false), nullptr},
        {"bool", StringValue("true"), BoolValue(true), nullptr},
        {"bool", StringValue("0"), BoolValue(false), nullptr},
        {"bool", RawValue(VALUE_UNDEFINED, 0), BoolValue(false), nullptr},
        {"bool", Array({}), BoolValue(false), "bool argument is array"},
        {"bool", RawValue(VALUE_UNSET, 0), BoolValue(false), "bool argument is unset"},
        {"int64", RealValue(-2.9), Raw(VALUE_INT64, -2), nullptr},
        {"int64", RealValue(kNaN), Raw(VALUE_INT64, 0), nullptr},
        {"int64", RealValue(kInf), Raw(VALUE_INT64, INT64_MAX), nullptr},
        {"int64", StringValue("123456789012"), Raw(VALUE_INT64, 123456789012), nullptr},
        {"int64", RawValue(VALUE_UNDEFINED, 0), Raw(VALUE_INT64, 0), "I64 argument is undefined"},
        {"int64", Array({}), Raw(VALUE_INT64, 0), "INT64 argument is array"},
        {"ptr", StringValue("ff"), Raw(VALUE_PTR, 0xff), nullptr},
        {"ptr", RealValue(16.7), Raw(VALUE_PTR, 16), nullptr},
        {"ptr", RawValue(VALUE_UNDEFINED, 0), Raw(VALUE_PTR, 0), "PTR argument is undefined"},
        {"ptr", RawValue(VALUE_UNSET, 0), Raw(VALUE_PTR, 0), "PTR argument is unset"},
    };
    for (const auto& c : cases) {
        // One capture per row, so that rows without a report can show that nothing was written.
        ReportCapture capture;
        const RValue& answer = CallWith(c.name, {c.value});
        EXPECT_SAME_VALUE(answer, c.expected) << c.name << " case reporting " << (c.report ? c.report : "nothing");
        if (c.report)
            ExpectOnlyReport(capture, c.report);
        else
            EXPECT_TRUE(capture.Lines().empty()) << c.name;
    }
}

// The text has no visible effect and the answer is undefined. The argument must still be readable
// as a string, which an iterator is not. The report counts arguments from 1, whereas
// string_foreach calls its second argument 1.
TEST_F(TypeBuiltins, TvAsmOnlyReadsItsText) {
    EXPECT_EQ(Value_Kind(&CallWith("tvAsm", {StringValue("nop")})), VALUE_UNDEFINED);
    ReportCapture capture;
    CallWith("tvAsm", {RawValue(VALUE_ITERATOR, 0)});
    ExpectOnlyReport(capture, "tvAsm argument 1 incorrect type (iterator) expecting a String (TVGS)");
}

}  // namespace
