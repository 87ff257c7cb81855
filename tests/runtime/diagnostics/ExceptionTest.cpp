/*
 * Checks how script exceptions are raised, travel and end. With Error_ScriptRuntimeUp set,
 * Error_Report throws a TVOVLException holding an error struct, and CodeFrame objects restore the
 * stack trace and current self as it unwinds. Compiled code may catch it, the interpreter's throw
 * and finish builtins may pass it on, or it reaches Exception_GuardEntry, which runs the game's
 * handler or prints the built-in report and exits. Those last cases run in child processes, where
 * exit code and standard error are the evidence.
 */
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/values/ValueOperators.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/VariableNames.h"

#include "runtime/FreshObjects.h"
#include "runtime/TestScripts.h"
#include "runtime/ThrownError.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Needs a value that holds an object. A negative id means the name is not known as a variable, so
// no object lookup is tried and null is returned.
const RValue* Member(const RValue& value, const char* name) {
    const int32_t id = Variable_Find(name);
    return id < 0 ? nullptr : value.object->FindMember(id);
}

// A missing or non-array member gives an empty list. The entries are read as strings without a
// check, so the array must hold nothing else.
std::vector<std::string> StackTrace(const RValue& error) {
    std::vector<std::string> frames;
    const RValue* trace = Member(error, "stacktrace");
    if (!trace || Value_Kind(trace) != VALUE_ARRAY) return frames;
    for (int32_t i = 0; i < trace->array->length; ++i) frames.emplace_back(trace->array->items[i].str->text);
    return frames;
}

// Compiled code as the game's takes it: the frame first, a line stored before each statement. The
// outer function runs the inner one in a try with a finally block.
int s_finallyRuns = 0;
// The inner script gets a self of its own, so the current self changes at both calls on the way
// down and has to be restored on the way up.
TVObjectBase* s_innerSelf = nullptr;

RValue* ScrInner(TVObjectBase* self, TVObjectBase* /*other*/, RValue* result, int /*argc*/, RValue** /*args*/) {
    CodeFrame frame(self, "ovl_Script_scr_inner");
    frame.SetLine(7);
    Error_Report("boom");
    return result;
}

RValue* ScrOuter(TVObjectBase* self, TVObjectBase* /*other*/, RValue* result, int /*argc*/, RValue** /*args*/) {
    CodeFrame frame(self, "ovl_Script_scr_outer");
    frame.SetLine(3);
    RValue scratch = UndefinedValue();
    try {
        ScrInner(s_innerSelf, self, &scratch, 0, nullptr);
    } catch (...) {
        // Stands for the finally block on the throwing path, with the increment after the try as
        // its normal path. One call passes through exactly one of the two.
        ++s_finallyRuns;
        throw;
    }
    ++s_finallyRuns;
    return result;
}

// Catches what its callee raises and keeps running in its own frame.
std::vector<std::string> s_caughtWhere;
RValue* ScrCatching(TVObjectBase* self, TVObjectBase* other, RValue* result, int /*argc*/, RValue** /*args*/) {
    CodeFrame frame(self, "ovl_Script_scr_catching");
    frame.SetLine(12);
    RValue scratch = UndefinedValue();
    try {
        ScrOuter(self, other, &scratch, 0, nullptr);
    } catch (const TVOVLException& exception) {
        // Unwinding has already removed the callees' frames when the handler starts, so the head
        // must be this function's own frame.
        s_caughtWhere.emplace_back(StackTrace_Head->name);
        // The value is assigned to the result here because the exception object ends with the
        // handler.
        Value_Assign(result, &exception.value);
    }
    return result;
}

class Exceptions : public FreshObjectsTest {
protected:
    void SetUp() override {
        // The base class prepares the object system first, as the allocations below depend on it.
        // Its tear-down correspondingly runs last.
        FreshObjectsTest::SetUp();
        self = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        callerSelf = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        s_innerSelf = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        s_finallyRuns = 0;
        s_caughtWhere.clear();
        // The self that must be current again once all frames of a test are gone.
        Code_CurrentSelf = callerSelf;
    }
    void TearDown() override {
        RValue previous = UndefinedValue();
        RValue none = UndefinedValue();
        // Setting undefined removes the handler, so neither the handler nor its hold in the global
        // container reaches the next test.
        Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &none);
        Code_CurrentSelf = nullptr;
        Error_ScriptRuntimeUp = false;
        FreshObjectsTest::TearDown();
    }

    TVObjectBase* self = nullptr;
    TVObjectBase* callerSelf = nullptr;
};

TEST_F(Exceptions, ARunTimeErrorUnwindsCompiledFramesAndCarriesItsErrorStruct) {
    Error_ScriptRuntimeUp = true;
    RValue result = UndefinedValue();
    try {
        ScrOuter(self, callerSelf, &result, 0, nullptr);
        FAIL() << "the error returned";
    } catch (const TVOVLException& exception) {
        // Both frames are destroyed before this handler is entered, so the trace is empty and the
        // caller's self is back although neither function returned normally.
        EXPECT_EQ(StackTrace_Head, nullptr);
        EXPECT_EQ(Code_CurrentSelf, callerSelf);
        EXPECT_EQ(s_finallyRuns, 1);

        const RValue& error = exception.value;
        ASSERT_EQ(Value_Kind(&error), VALUE_OBJECT);
        EXPECT_STREQ(error.object->className, "TVOVLException");
        EXPECT_EQ(MemberText(error, "message"), "boom");
        // The same heading that a shown error gets, built from the event context, but without the
        // newline after the message.
        EXPECT_EQ(MemberText(error, "longMessage"),
                  "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nboom");
        EXPECT_EQ(MemberText(error, "script"), "ovl_Script_scr_inner");
        const RValue* line = Member(error, "line");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Value_Kind(line), VALUE_REAL);
        // The struct's own line member is 0 here. The lines of the running statements, 7 and 3,
        // are found in the stack trace.
        EXPECT_EQ(line->real, 0);
        // The innermost frame comes first, so the first entry names the same function as the
        // script member.
        EXPECT_EQ(StackTrace(error),
                  (std::vector<std::string>{"ovl_Script_scr_inner (line 7)", "ovl_Script_scr_outer (line 3)"}));
        ASSERT_NE(error.object->prototype, nullptr);
        EXPECT_STREQ(error.object->prototype->className, "[[TVOVLException]]");
        // The prototype chain is one step long: the error struct, its prototype, then null.
        EXPECT_EQ(error.object->prototype->prototype, nullptr);
    }
    // Nothing was shown: the error only travelled.
    EXPECT_FALSE(Error_AbortInProgress);
}

// Three frames are open when the error is raised. Two unwind, and the catching function goes on in
// the third until it returns and the trace is empty.
TEST_F(Exceptions, CompiledCodeThatCatchesKeepsRunningInItsOwnFrame) {
    Error_ScriptRuntimeUp = true;
    RValue result = UndefinedValue();
    ScrCatching(self, callerSelf, &result, 0, nullptr);
    EXPECT_EQ(s_caughtWhere, std::vector<std::string>{"ovl_Script_scr_catching"});
    EXPECT_EQ(s_finallyRuns, 1);
    EXPECT_EQ(MemberText(result, "message"), "boom");
    EXPECT_EQ(StackTrace_Head, nullptr);
    EXPECT_EQ(Code_CurrentSelf, callerSelf);
}

TEST_F(Exceptions, AThrownValueTravelsWithAReferenceOfItsOwn) {
    RValue text;
    text.flags = 0;
    Value_InitString(&text, "thrown");
    try {
        throw TVOVLException(text);
    } catch (const TVOVLException& exception) {
        EXPECT_EQ(exception.value.str, text.str);
        // Throwing shares the string instead of copying it: one reference belongs to the local
        // value and one to the exception. The second goes away with the exception object, which
        // brings the count back to 1.
        EXPECT_EQ(text.str->refs, 2);
    }
    EXPECT_EQ(text.str->refs, 1);
    Value_Free(&text);
}

TEST_F(Exceptions, ErrorStructsWithoutFramesOrLines) {
    Error_ScriptRuntimeUp = true;
    // Pushed by hand instead of through a CodeFrame, so that the test can set the line itself and
    // choose when the frame goes.
    StackTraceFrame noLine;
    StackTrace_Push(&noLine, "ovl_GlobalScript_scr_setup");
    // A negative line leaves out the "(line n)" part, and the entry is the bare function name.
    noLine.line = -1;
    std::vector<std::string> frames;
    std::string script;
    // Copies out what the test needs while the exception is alive, so the same checks can be made
    // with and without a frame.
    auto raise = [&] {
        try {
            Error_Report("x");
        } catch (const TVOVLException& exception) {
            frames = StackTrace(exception.value);
            script = MemberText(exception.value, "script");
        }
    };
    raise();
    EXPECT_EQ(frames, std::vector<std::string>{"ovl_GlobalScript_scr_setup"});
    EXPECT_EQ(script, "ovl_GlobalScript_scr_setup");
    StackTrace_Pop(&noLine);
    raise();
    // With no frame left, the trace is an empty list and the script member reads "unknown".
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(script, "unknown");
}

// Kept at namespace scope because the service lambda that returns it captures nothing.
TVObjectBase* s_toString = nullptr;
// Reports every property as unset. The test compares its address to see that the prototype
// received this very lookup function.
void NoOwnProperty(TVObjectBase*, RValue* out, const char*) { Value_InitUnset(out); }

TEST_F(Exceptions, TheErrorPrototypeGivesToStringAndTheStandardLookup) {
    // The service table is global, so it is copied here and put back as soon as the struct has
    // been made.
    const ObjectServices saved = g_ObjectServices;
    s_toString = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_METHOD, false);
    g_ObjectServices.createObjectToString = [] { return s_toString; };
    g_ObjectServices.getOwnProperty = NoOwnProperty;
    RValue error;
    char* frame = MemoryManager_StrDup("f (line 1)");
    // The array's frame text is handed over: the slot is null afterwards, so a caller must not use
    // or free the text through it.
    Exception_MakeErrorStruct(&error, "m", "l", "s", 4, &frame, 1);
    g_ObjectServices = saved;

    EXPECT_EQ(frame, nullptr);
    TVObjectBase* prototype = error.object->prototype;
    EXPECT_EQ(prototype->getOwnProperty, NoOwnProperty);
    const RValue* toString = prototype->FindMember(Variable_Find("toString"));
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->object, s_toString);
    EXPECT_EQ(toString->flags, 6u);
    EXPECT_EQ(Member(error, "line")->real, 4);
}

// Gives the handler tests a result they can recognise, since a handler's number becomes the exit
// code.
RValue* ReturnsThree(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) {
    Value_InitReal(result, 3);
    return result;
}

TEST_F(Exceptions, TheHandlerBuiltinSwapsHandlers) {
    TestScripts scripts;
    scripts.Add("scr_on_crash", ReturnsThree);
    RValue previous = UndefinedValue();
    // Scripts are numbered upwards from this base, so the base itself means the first one added,
    // scr_on_crash.
    RValue byIndex = RealValue(CALLABLE_SCRIPT_BASE);
    // The first argument receives the handler that was set before, which is undefined here because
    // none was.
    Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &byIndex);
    EXPECT_EQ(Value_Kind(&previous), VALUE_UNDEFINED);

    RValue method = UndefinedValue();
    VM_MakeMethod(&method, ReturnsThree, nullptr);
    Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &method);
    // The number became a method, kept alive by the global container until it was replaced.
    ASSERT_EQ(Value_Kind(&previous), VALUE_OBJECT);
    EXPECT_EQ(previous.object->objectKind, OBJECT_KIND_METHOD);
    // Replacing a handler ends the container's hold on the old one and starts a hold on the new
    // one, so exactly the current handler is kept alive.
    EXPECT_EQ(GC_GetGlobalContainer()->held.Find(previous.object), nullptr);
    EXPECT_NE(GC_GetGlobalContainer()->held.Find(method.object), nullptr);

    RValue none = UndefinedValue();
    Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &none);
    EXPECT_EQ(previous.object, method.object);
    EXPECT_EQ(GC_GetGlobalContainer()->held.Find(method.object), nullptr);
    // Clearing twice is harmless. The second call reports undefined because the first one left no
    // handler behind.
    Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &none);
    EXPECT_EQ(Value_Kind(&previous), VALUE_UNDEFINED);
}

TEST_F(Exceptions, HandlersThatCannotBeCalledAreReported) {
    RValue previous = UndefinedValue();
    RValue notAFunction = RealValue(99999);
    RValue text;
    text.flags = 0;
    Value_InitString(&text, "scr_on_crash");
    // The two rejections differ: a number is taken as a script index and named in the message,
    // while text is refused for its kind.
    EXPECT_EQ(ThrownMessage([&] { Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &notAFunction); }),
              "attempting to call invalid function with script index 99999");
    EXPECT_EQ(ThrownMessage([&] { Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &text); }),
              "argument needs to be callable");
    Value_Free(&text);
}

// Returns null for an unknown name, which lets the caller check registration with a plain
// assertion.
BuiltinFunction Registered(const char* name) {
    int32_t id = -1;
    const char* found = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argumentCount = 0;
    if (Code_Function_IndexOf(name, &id)) Code_Function_Get(id, &found, &function, &argumentCount);
    return function;
}

TEST_F(Exceptions, InterpretedThrowsThatNoTryRecordTakesAreReportedOrPassedOn) {
    Exception_RegisterBuiltins();
    // The builtins are fetched by their registered names, so the test covers the registration as
    // well as the functions.
    const BuiltinFunction throwValue = Registered("@@throw@@");
    const BuiltinFunction finishCatch = Registered("@@finish_catch@@");
    const BuiltinFunction finishFinally = Registered("@@finish_finally@@");
    ASSERT_TRUE(throwValue && finishCatch && finishFinally && Registered("@@try_hook@@"));
    ASSERT_EQ(Registered("exception_unhandled_handler"), Exception_UnhandledHandlerBuiltin);

    RValue result = UndefinedValue();
    RValue seven = RealValue(7);
    // No try record is open, so the throw finds no place to go and is reported with the value's
    // text.
    EXPECT_EQ(ThrownMessage([&] { throwValue(result, self, self, 1, &seven); }),
              "Unable to find a handler for exception 7\n");

    // A finally block that ends while the throw is still pending raises it again; after a catch
    // block it hands the value on without raising.
    EXPECT_EQ(ThrownMessage([&] { finishFinally(result, self, self, 0, nullptr); }),
              "Unable to find a handler for exception 7\n");
    finishCatch(result, self, self, 0, nullptr);
    RValue handed = UndefinedValue();
    // An empty message means nothing was raised: finish_catch ended the pending state, yet the
    // value 7 is still there to be handed on.
    EXPECT_EQ(ThrownMessage([&] { finishFinally(handed, self, self, 0, nullptr); }), "");
    EXPECT_EQ(handed.real, 7);

    // An error struct travels on as the script exception it was.
    Error_ScriptRuntimeUp = true;
    // Declared outside the try, so that the struct can be thrown again after the first exception
    // has ended.
    RValue error = UndefinedValue();
    try {
        Error_Report("inner");
    } catch (const TVOVLException& exception) {
        error = exception.value;
    }
    try {
        throwValue(result, self, self, 1, &error);
        FAIL() << "the error struct was not raised";
    } catch (const TVOVLException& exception) {
        // The very same object must arrive. A new struct around it would lose the original message
        // and trace.
        EXPECT_EQ(exception.value.object, error.object);
    }
    // Empties the function table again, so the names registered above do not stay for later tests.
    Code_Function_FreeAll();
}

// Uncaught exceptions end the process: each case runs in a child process whose console lines go
// to its standard error, where the death test reads them.
void ConsoleToStandardError() {
    // Turned off so that a line reaches the child's standard error through the callback alone. The
    // patterns below match that stream exactly.
    Console_SetStdoutEnabled(false);
    Console_SetOutputCallback([](const char* text) { std::fputs(text, stderr); });
}

// An object's step event, run as the runner runs events.
void ObjPlayerStep(TVObjectBase* self, TVObjectBase* /*other*/) {
    CodeFrame frame(self, "ovl_Object_obj_player_Step_0");
    frame.SetLine(4);
    Error_Report("boom");
}

// Called inside death tests, so the globals set here change in the child process and need no
// restoring. If the step throws, the process ends within Exception_GuardEntry and this function
// does not return.
void RunStepEvent(EventFunction step = ObjPlayerStep) {
    Instance_Lists.objectName = [](int32_t) -> const char* { return "obj_player"; };
    Event_Context = {3, 0, 0, 0, nullptr, false};
    Error_ScriptRuntimeUp = true;
    Exception_GuardEntry([step] { step(nullptr, nullptr); });
}

void SetHandler(ScriptFunction function) {
    RValue method = UndefinedValue();
    // The method value is local, but the handler outlives this function because the global
    // container holds it once it is set.
    VM_MakeMethod(&method, function, nullptr);
    RValue previous = UndefinedValue();
    Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &method);
}

// A handler that gives no number back. The exit code is then expected to be 0.
RValue* ReturnsNothing(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_scr_on_crash");
    Code_BeginScript(result, 0);
    return result;
}

RValue* FailsItself(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_Script_scr_on_crash");
    Error_Report("handler failed");
    return result;
}

using UncaughtExceptionsDeathTest = Exceptions;

TEST_F(UncaughtExceptionsDeathTest, AnErrorInAStepEventShowsTheFramedReportAndExitsWithOne) {
    // As a regular expression this means exactly 92 number signs. The report puts one such rule
    // before the long message and one after it, followed by the stack trace, and the console
    // prefix appears once for the whole.
    const std::string rule = "#{92}\n";
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            RunStepEvent();
        },
        ::testing::ExitedWithCode(1),
        "^ERROR!!! :: " + rule + "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\nboom" + rule +
            "ovl_Object_obj_player_Step_0 \\(line 4\\)\n\n$");
}

TEST_F(UncaughtExceptionsDeathTest, TheGamesHandlerDecidesTheExitCode) {
    // The pattern demands empty output: with a handler set, the built-in report is left out and
    // its result alone decides how the process ends.
    EXPECT_EXIT(
        {
            SetHandler(ReturnsThree);
            ConsoleToStandardError();
            RunStepEvent();
        },
        ::testing::ExitedWithCode(3), "^$");
    EXPECT_EXIT(
        {
            SetHandler(ReturnsNothing);
            ConsoleToStandardError();
            RunStepEvent();
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(UncaughtExceptionsDeathTest, AHandlerGivenAsAScriptIndexIsCalled) {
    EXPECT_EXIT(
        {
            TestScripts scripts;
            scripts.Add("scr_on_crash", ReturnsThree);
            RValue previous = UndefinedValue();
            RValue index = RealValue(CALLABLE_SCRIPT_BASE);
            Exception_UnhandledHandlerBuiltin(previous, nullptr, nullptr, 1, &index);
            RunStepEvent();
        },
        ::testing::ExitedWithCode(3), "");
}

// The failing handler is not called a second time. The report describes its own error, "handler
// failed", with its own frame instead of the step event's "boom", and the exit code is 1.
TEST_F(UncaughtExceptionsDeathTest, AHandlerThatFailsItselfGetsTheBuiltInReport) {
    EXPECT_EXIT(
        {
            SetHandler(FailsItself);
            ConsoleToStandardError();
            RunStepEvent();
        },
        ::testing::ExitedWithCode(1), "^ERROR!!! :: #{92}\n.*handler failed#{92}\novl_Script_scr_on_crash \\(line 0\\)\n");
}

// A thrown number has no message or stack trace to lay out, so rules, event heading and frames are
// all missing and the text is simply "7".
TEST_F(UncaughtExceptionsDeathTest, AThrownPlainValueIsReportedAsItsTextAlone) {
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            Exception_GuardEntry([] { throw TVOVLException(RealValue(7)); });
        },
        ::testing::ExitedWithCode(1), "^ERROR!!! :: 7\n\n$");
}

// The game's compiled step event of obj_player, whose second line reads: total = "2" + 1;
void ObjPlayerStepAddsANumberToText(TVObjectBase* self, TVObjectBase* /*other*/) {
    // The literal is built once, on the first call, and kept for later ones. The flags are cleared
    // before the string is stored, as with the other hand-made string values.
    static RValue s_two = [] {
        RValue literal;
        literal.flags = 0;
        Value_SetConstString(&literal, "2");
        return literal;
    }();
    CodeFrame frame(self, "ovl_Object_obj_player_Step_0");
    frame.SetLine(2);
    RValue one = RealValue(1);
    // With text on the left and a number on the right this raises an error instead of returning,
    // so the line below is not reached in this test.
    RValue total = Value_Plus(&s_two, &one);
    Value_Destroy(&total);
}

TEST_F(UncaughtExceptionsDeathTest, AddingANumberToTextInAStepEventEndsTheGameWithTheReport) {
    const std::string rule = "#{92}\n";
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            RunStepEvent(ObjPlayerStepAddsANumberToText);
        },
        ::testing::ExitedWithCode(1),
        "^ERROR!!! :: " + rule + "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\n"
            "unable to add a number to string" + rule + "ovl_Object_obj_player_Step_0 \\(line 2\\)\n\n$");
}

// The owner-stack depth that the game's handler sees, as its exit code.
RValue* ReturnsOwnerDepth(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) {
    Value_InitReal(result, g_GCOwnerStack.count);
    return result;
}

TEST_F(UncaughtExceptionsDeathTest, TheEntryGuardPutsTheOwnerStackBackBeforeTheHandlerRuns) {
    // When nothing is thrown, the guard passes the callable's result through unchanged.
    EXPECT_EQ(Exception_GuardEntry([] { return 5; }), 5);
    // The depth a handler sees when nothing was left on the stack.
    RValue handler = UndefinedValue();
    VM_MakeMethod(&handler, ReturnsOwnerDepth, nullptr);
    RValue result = UndefinedValue();
    // The depth is measured by a direct call rather than assumed to be zero, so entries that the
    // call itself may add are part of the expected number.
    VM_CallValue(nullptr, nullptr, result, 0, handler, nullptr);
    const int depth = int(result.real);
    EXPECT_EXIT(
        {
            SetHandler(ReturnsOwnerDepth);
            Exception_GuardEntry([&] {
                // Pushed and deliberately not popped before the throw. If the guard left the entry
                // in place, the handler would see depth + 1 and the exit code would not match.
                GC_PushOwner(self);
                throw TVOVLException(RealValue(1));
            });
        },
        ::testing::ExitedWithCode(depth), "");
}

}  // namespace
