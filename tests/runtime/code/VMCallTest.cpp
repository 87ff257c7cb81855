/*
 * Drives the VM's call paths with callees that log what they receive, then compares the log and
 * the result with what the caller passed. A call goes from the test through the VM into a
 * recording builtin or script, and both use one helper to append to a shared log. The fixture
 * registers its callees in a fixed order, because the tests name them by the ids that order
 * produces. The log, the current builtin and the function tables are global, so setup clears the
 * log and teardown empties the tables.
 */
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/code/ExtensionFunctions.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"

#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One call of a builtin or a compiled script, as the callee saw it.
struct Call {
    // Label of the callee, compared by the tests: a fixed word for the recording builtin and
    // script, but the current builtin's own name when Builtin_Outer writes the entry.
    std::string what;
    TVObjectBase* self;
    TVObjectBase* other;
    std::vector<double> numbers;
    // Name of the builtin that was current at the moment of logging, or empty when there was none.
    std::string builtin;
    int textRefs = 0;  // refs of a string argument while the callee ran
};
std::vector<Call> s_calls;

// Must run while the callee is still active, since it samples Builtin_Current and the live
// reference count. Reals are collected in order and strings leave just their count, so the
// arguments 3 and "borrowed" give numbers {3} and textRefs 1. With several strings, the last one's
// count stays.
void Record(const char* what, TVObjectBase* self, TVObjectBase* other, int argc, RValue* const* args) {
    Call call{what, self, other, {}, Builtin_Current ? Builtin_Current->name : "", 0};
    for (int i = 0; i < argc; ++i) {
        if (Value_Kind(args[i]) == VALUE_REAL) call.numbers.push_back(args[i]->real);
        if (Value_Kind(args[i]) == VALUE_STRING) call.textRefs = args[i]->str->refs;
    }
    s_calls.push_back(call);
}

void Builtin_Record(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // Contiguous arguments, and a result made undefined before the call.
    std::vector<RValue*> pointers;
    // Builtins get one array of values while scripts get an array of pointers, so the addresses
    // are gathered here to let both share Record.
    for (int i = 0; i < argc; ++i) pointers.push_back(&args[i]);
    // The label carries a check: a result that is not undefined on entry is logged under another
    // name, and tests expecting "builtin" then fail.
    Record(Value_Kind(&result) == VALUE_UNDEFINED ? "builtin" : "builtin with a stale result", self, other, argc,
           pointers.data());
    // A builtin answers 11 and a script 22, so the result alone tells which of them ran.
    Value_SetReal(&result, 11);
}

RValue* ovl_Script_record(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
    Record("script", self, other, argc, args);
    Value_SetReal(result, 22);
    return result;
}

// Id that Builtin_Outer calls; SetUp points it at "record".
int32_t s_innerId = -1;

// Calls the recording builtin, then reports which builtin is current once it is back.
void Builtin_Outer(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue*) {
    // The nested call takes this as its result, so it must hold a valid value beforehand.
    RValue inner;
    Value_InitUnset(&inner);
    VM_CallBuiltin(self, other, inner, 0, s_innerId, nullptr);
    // Logged after the nested call has logged itself, so this entry comes second. If the VM did
    // not put the outer builtin back, the label would not be "outer".
    Record(Builtin_Current->name, self, other, 0, nullptr);
    Value_Assign(&result, &inner);
}

TVObjectBase* NewStruct() { return TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

class Calls : public ::testing::Test {
protected:
    void SetUp() override {
        s_calls.clear();
        // Ids follow the order of registration: "record" becomes 0 and "outer" becomes 1, and
        // tests pass those numbers directly. A new builtin belongs after these two. The -1
        // declares no fixed argument count.
        Code_Function_Add("record", Builtin_Record, -1);
        Code_Function_Add("outer", Builtin_Outer, 0);
        s_innerId = 0;
        // Leaves the first script slot empty, so 100000 names a script that does not exist and
        // 100001 names ovl_Script_record.
        scripts.Add(nullptr);
        scripts.Add("ovl_Script_record", ovl_Script_record);
        Value_InitUnset(&result);
    }
    void TearDown() override {
        Value_Free(&result);
        // Builtins left in the global table would shift the ids that the next SetUp relies on.
        Code_Function_FreeAll();
        Method_ResetCaches();
    }

    RValue Number(double n) {
        RValue value;
        Value_InitReal(&value, n);
        return value;
    }

    TestScripts scripts;
    RValue result;
    TVObjectBase* self = NewStruct();
    TVObjectBase* other = NewStruct();
};

TEST_F(Calls, BuiltinBorrowsPlainCopiesAndReleasesTheOldResult) {
    RValue text, number = Number(3);
    Value_InitString(&text, "borrowed");
    // Starts with a counted string, so the call has to replace a value that owns something and not
    // just a number.
    Value_InitString(&result, "old result");
    RValue* args[] = {&number, &text};
    EXPECT_EQ(&VM_CallBuiltin(self, other, result, 2, 0, args), &result);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].what, "builtin");
    EXPECT_EQ(s_calls[0].numbers, std::vector<double>{3});
    EXPECT_EQ(s_calls[0].textRefs, 1);  // no reference taken for the builtin
    EXPECT_EQ(s_calls[0].self, self);
    EXPECT_EQ(s_calls[0].other, other);
    EXPECT_EQ(result.real, 11);
    EXPECT_EQ(text.str->refs, 1);
    Value_Free(&text);
}

// A builtin reads its declared arguments whatever the call passed: the ones left out are undefined,
// never whatever the stack held.
void Builtin_Kinds(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Packs two kinds into one number: the first argument's kind in the hundreds and the third's
    // below it. The third slot is read even when nothing was passed, which the declared count of 3
    // allows.
    Value_SetReal(&result, double(Value_Kind(&args[0]) * 100 + Value_Kind(&args[2])));
}

TEST_F(Calls, ArgumentsLeftOutOfACallReadAsUndefined) {
    Code_Function_Add("kinds", Builtin_Kinds, 3);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_IndexOf("kinds", &id));
    RValue one = Number(1);
    RValue* args[] = {&one};
    // With nothing passed both slots read undefined; with one argument the first is real and the
    // third still undefined.
    EXPECT_EQ(VM_CallBuiltin(self, other, result, 0, id, nullptr).real, VALUE_UNDEFINED * 100 + VALUE_UNDEFINED);
    EXPECT_EQ(VM_CallBuiltin(self, other, result, 1, id, args).real, VALUE_REAL * 100 + VALUE_UNDEFINED);
}

// What a builtin saw in every slot it may read: the passed count or the declared one, the larger.
std::vector<double> s_slots;
void Builtin_Slots(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    s_slots.clear();
    // Anything that is not a real is noted as -1, which no test argument equals, so an undefined
    // slot stands out.
    for (int i = 0; i < std::max(argc, Builtin_Current->argumentCount); ++i)
        s_slots.push_back(Value_Kind(&args[i]) == VALUE_REAL ? args[i].real : -1);
}

// Short calls and long ones (past the few arguments that most builtins take) reach the builtin
// alike: every argument in order, the declared ones left out as undefined (-1 here).
TEST_F(Calls, EveryArgumentArrivesInOrderWhateverTheCount) {
    // The cases lie on both sides of the six arguments a short call holds. Passing 8 to a builtin
    // that declares 10 must show 0 to 7 and then -1 twice.
    const struct {
        const char* name;
        int declared;
        int passed;
        std::vector<double> seen;
    } cases[] = {
        {"none", 0, 0, {}},
        {"fewer than declared", 3, 1, {0, -1, -1}},
        {"the most a short call holds", 6, 6, {0, 1, 2, 3, 4, 5}},
        {"one past it, as declared", 7, 7, {0, 1, 2, 3, 4, 5, 6}},
        {"long call, fewer than declared", 10, 8, {0, 1, 2, 3, 4, 5, 6, 7, -1, -1}},
        {"long call, any number", -1, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // The pointer list has ten entries whatever count is passed. A call that copied beyond its
    // count would therefore show a real number, such as 1 in the second slot of "fewer than
    // declared", where -1 is expected.
    std::vector<RValue> numbers(10);
    std::vector<RValue*> args;
    for (size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = Number(double(i));
        args.push_back(&numbers[i]);
    }
    for (const auto& c : cases) {
        // Read before the registration, the count equals the id the new builtin is about to get.
        const int32_t id = Builtin_Count();
        Code_Function_Add(c.name, Builtin_Slots, c.declared);
        VM_CallBuiltin(self, other, result, c.passed, id, args.data());
        EXPECT_EQ(s_slots, c.seen) << c.name;
    }
}

// Names its result a number without writing the number.
void Builtin_KindOnly(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { result.kind = VALUE_REAL; }

// The result a builtin starts from is undefined with no payload and no flags, so that one that only
// names its kind answers 0, not what the caller's value held; short and long calls alike.
TEST_F(Calls, ResultStartsUndefinedWithNoPayload) {
    const int32_t id = Builtin_Count();
    Code_Function_Add("kind_only", Builtin_KindOnly, -1);
    // One argument more than the fixed number forces the long path; the zero in the loop below
    // takes the short one.
    std::vector<RValue> numbers(kBuiltinFixedArguments + 1, Number(1));
    std::vector<RValue*> args;
    for (RValue& number : numbers) args.push_back(&number);
    for (const int passed : {0, kBuiltinFixedArguments + 1}) {
        // Dirties the payload and the flags before each call. Since the builtin changes nothing
        // but the kind, a leftover 5 or owned flag would still be visible afterwards.
        Value_SetReal(&result, 5);
        result.flags = VALUE_FLAG_OWNED;
        VM_CallBuiltin(self, other, result, passed, id, args.data());
        EXPECT_EQ(Value_Kind(&result), VALUE_REAL) << passed;
        EXPECT_EQ(result.real, 0) << passed;
        EXPECT_EQ(result.flags, 0u) << passed;
    }
}

TEST_F(Calls, CurrentBuiltinIsTheInnermostAndIsRestored) {
    // Id 1 is "outer", which calls "record". The inner entry is logged first, and its 11 is copied
    // out as the outer result.
    VM_CallBuiltin(self, other, result, 0, 1, nullptr);
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[0].builtin, "record");  // inside the nested call
    EXPECT_EQ(s_calls[1].what, "outer");      // back in the outer builtin
    // Once the outermost call returns, no builtin is current.
    EXPECT_EQ(Builtin_Current, nullptr);
    EXPECT_EQ(result.real, 11);
}

TEST_F(Calls, NumbersNamingFunctionsAreCalledUnbound) {
    RValue a = Number(5);
    RValue* args[] = {&a};
    // The same numeric argument goes to both targets, and either one must run with the caller's
    // self and other because a bare number binds nothing.
    const struct {
        const char* name;
        RValue target;
        const char* what;
        double result;
    } cases[] = {
        {"builtin id", Number(0), "builtin", 11},
        {"script id", Number(100001), "script", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_calls.clear();
        VM_CallValue(self, other, result, 1, c.target, args);
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].what, c.what);
        EXPECT_EQ(s_calls[0].self, self);
        EXPECT_EQ(s_calls[0].other, other);
        EXPECT_EQ(s_calls[0].numbers, std::vector<double>{5});
        EXPECT_EQ(result.real, c.result);
        EXPECT_EQ(Value_Kind(&c.target), VALUE_REAL);  // the caller's value is not turned into a method
    }
}

TEST_F(Calls, ValuesThatNameNoFunctionAreReported) {
    RValue text;
    Value_InitString(&text, "not callable");
    // A number that resolves to nothing gives two reports, the failed index and then the refusal
    // to call; a string or plain struct gives just the refusal. Index 2 is the first free one, as
    // the fixture registers 0 and 1.
    const struct {
        const char* name;
        RValue target;
        std::vector<std::string> reports;
    } cases[] = {
        {"-1", Number(-1),
         {"ERROR!!! :: attempting to call invalid function with script index -1\n",
          "ERROR!!! :: argument is not a method, unable to call\n"}},
        {"empty script slot", Number(100000),
         {"ERROR!!! :: attempting to call invalid function with script index 100000\n",
          "ERROR!!! :: argument is not a method, unable to call\n"}},
        {"past the builtins", Number(2),
         {"ERROR!!! :: attempting to call invalid function with script index 2\n",
          "ERROR!!! :: argument is not a method, unable to call\n"}},
        {"string", text, {"ERROR!!! :: argument is not a method, unable to call\n"}},
        {"plain struct", RValue{{.object = NewStruct()}, 0, VALUE_OBJECT},
         {"ERROR!!! :: argument is not a method, unable to call\n"}},
    };
    Value_SetReal(&result, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCapture capture;
        VM_CallValue(self, other, result, 0, c.target, nullptr);
        EXPECT_EQ(capture.Lines(), c.reports);
        EXPECT_TRUE(s_calls.empty());
        EXPECT_EQ(result.real, 9);  // left as the caller passed it
    }
    Value_Free(&text);
}

TEST_F(Calls, BoundMethodRunsWithItsStructAndUnboundWithTheCallersSelf) {
    TVObjectBase* bound = NewStruct();
    RValue methods[2];
    // Passing a struct binds the method to it; passing null leaves it to run with whatever self
    // the caller supplies.
    VM_MakeMethod(&methods[0], ovl_Script_record, bound);
    VM_MakeMethod(&methods[1], ovl_Script_record, nullptr);
    // The same binding made through the builtin: the struct first, then the function as a number,
    // here id 0 for "record".
    RValue builtinArgs[] = {RValue{{.object = bound}, 0, VALUE_OBJECT}, Number(0)};
    RValue boundBuiltin;
    Value_InitUnset(&boundBuiltin);
    Method_Builtin(boundBuiltin, self, other, 2, builtinArgs);

    const struct {
        const char* name;
        const RValue& target;
        const char* what;
        TVObjectBase* expectedSelf;
    } cases[] = {
        {"compiled, bound", methods[0], "script", bound},
        {"compiled, unbound", methods[1], "script", self},
        {"builtin, bound", boundBuiltin, "builtin", bound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_calls.clear();
        VM_CallValue(self, other, result, 0, c.target, nullptr);
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].what, c.what);
        EXPECT_EQ(s_calls[0].self, c.expectedSelf);
        // Binding replaces self alone; other still comes from the caller.
        EXPECT_EQ(s_calls[0].other, other);
    }
}

TEST_F(Calls, MethodCallHandsCountedArgumentsAsReferencedCopies) {
    RValue text;
    Value_InitString(&text, "shared");
    RValue* args[] = {&text};
    // This reaches the same builtin that saw a count of 1 when called directly. Called as a value
    // it sees 2, the caller's reference and the copy's, and the count must be 1 again after the
    // return.
    VM_CallValue(self, other, result, 1, Number(0), args);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].textRefs, 2);
    EXPECT_EQ(text.str->refs, 1);
    Value_Free(&text);
}

int32_t s_extensionRefs = 0;
// Stays -1 until the extension function runs, which is how the test sees that a call did nothing.
int32_t s_extensionId = -1;

// An extension table whose only function (id 3) records the reference count of its argument.
const ExtensionFunctionTable kExtensions = {
    [](const char*) { return int32_t(-1); },
    [](TVObjectBase*, TVObjectBase*, int32_t id, int argc, RValue* args, RValue& out) {
        // The function gets its id with the base already taken off: CALLABLE_EXTENSION_BASE + 3
        // arrives as 3. Returning false says that the id is not one of its own.
        if (id != 3) return false;
        s_extensionId = id;
        s_extensionRefs = argc > 0 ? args[0].str->refs : 0;
        Value_SetReal(&out, 7);
        return true;
    }};

TEST_F(Calls, ExtensionCallsHandReferencedCopiesAndReleaseThem) {
    RValue text;
    Value_InitString(&text, "kept");
    RValue* args[] = {&text};
    // Without packages the call does nothing at all.
    VM_CallExtension(self, other, result, 1, CALLABLE_EXTENSION_BASE + 3, args);
    EXPECT_EQ(s_extensionId, -1);
    Extension_SetFunctionTable(&kExtensions);
    VM_CallExtension(self, other, result, 1, CALLABLE_EXTENSION_BASE + 3, args);
    EXPECT_EQ(s_extensionId, 3);
    EXPECT_EQ(s_extensionRefs, 2);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(text.str->refs, 1);

    // A function reference of compiled code that resolved to an extension reaches it the same way.
    s_extensionId = -1;
    // Both traces of the first call are reset, so the 3 and the 7 below can come from the second
    // call alone.
    Value_SetReal(&result, 0);
    const NameIdRecord reference{"extension_function", CALLABLE_EXTENSION_BASE + 3};
    VM_CallBuiltinRef(self, other, result, 1, reference, args);
    // The table is global, so it is taken out again before the test ends.
    Extension_SetFunctionTable(nullptr);
    EXPECT_EQ(s_extensionId, 3);
    EXPECT_EQ(result.real, 7);
    EXPECT_EQ(text.str->refs, 1);
    Value_Free(&text);
}

}  // namespace
