// A compiled script as the game's code is written: frame, locals, arguments, builtin calls by a
// resolved function reference, and what every way out leaves behind.
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CodeLocals.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/code/ScriptArgs.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// What the script saw while it ran.
struct Seen {
    const StackTraceFrame* previous = nullptr;  // the frame's link, read while the frame is alive
    // Held as a copy, since the frame it is read from is gone by the time the test looks.
    std::string frameName;
    int32_t line = -1;
    TVObjectBase* currentSelf = nullptr;
    uint32_t missingArgumentKind = 0;
    // Stays empty if no builtin ran, and becomes "(none)" if one ran without being the current
    // builtin.
    std::string builtin;
};
Seen s_seen;

// A builtin that adds its two arguments.
void Builtin_Add(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    s_seen.builtin = Builtin_Current ? Builtin_Current->name : "(none)";
    ASSERT_EQ(argc, 2);
    Value_SetReal(&result, args[0].real + args[1].real);
}

// A builtin that raises the way a script error does once the runtime is up.
void Builtin_Throw(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { throw std::runtime_error("script error"); }

// An id of -1 means unresolved. SetUp looks both names up and writes the ids here before a script
// uses them.
NameIdRecord s_addReference{"test_add", -1};
NameIdRecord s_throwReference{"test_throw", -1};

// Script ids are this base plus the position in the script list. The fixture adds sum first and
// fail second, so they are base + 0 and base + 1.
constexpr int32_t kScriptId = CALLABLE_SCRIPT_BASE + 0;

// script sum(a, b, c): var total = a + b; return total;  (c is never passed)
RValue* ovl_Script_sum(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
    // Declared before the locals, so it is destroyed after them: the locals are released while the
    // frame is still on the stack.
    CodeFrame frame(self, "ovl_Script_sum");
    Code_BeginScript(result, kScriptId);
    CodeLocals<1> locals;
    frame.SetLine(2);
    // The head is this function's own frame here, so its link leads to the caller's frame, or is
    // null for an outermost call.
    s_seen.previous = StackTrace_Head->previous;
    s_seen.frameName = StackTrace_Head->name;
    s_seen.line = StackTrace_Head->line;
    s_seen.currentSelf = Code_CurrentSelf;
    // Only two arguments are passed, so index 2 is outside args. The count has to go along so that
    // the answer is undefined instead of a read past the array.
    s_seen.missingArgumentKind = Value_Kind(Code_GetArgument(2, argc, args));
    // Compiled code passes pointers to values, whereas the builtin receives an array of values.
    // VM_CallBuiltinRef stands between the two forms.
    RValue* addArgs[] = {args[0], args[1]};
    VM_CallBuiltinRef(self, other, locals[0], 2, s_addReference, addArgs);
    frame.SetLine(3);
    // The sum has to be copied out before the return, because the local that holds it is released
    // when the function ends.
    Value_Assign(result, &locals[0]);
    return result;
}

// script fail(text): var keep = text; test_throw();
RValue* ovl_Script_fail(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
    CodeFrame frame(self, "ovl_Script_fail");
    Code_BeginScript(result, kScriptId + 1);
    CodeLocals<1> locals;
    // Takes a second reference to the text, which gives the exception test something to see
    // released.
    Value_Assign(&locals[0], Code_GetArgument(0, argc, args));
    // Control leaves here by exception, so the return below is not reached and the cleanup rests
    // on the destructors alone.
    VM_CallBuiltinRef(self, other, locals[0], 0, s_throwReference, nullptr);
    return result;
}

// The top-level code of the script asset that holds sum and fail: it defines both as methods of
// self (the global object when the runner runs it), bound to it.
RValue* ovl_GlobalScript_arithmetic(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_GlobalScript_arithmetic");
    const struct {
        const char* name;
        ScriptFunction function;
    } functions[] = {{"sum", ovl_Script_sum}, {"fail", ovl_Script_fail}};
    for (const auto& f : functions) {
        RValue method;
        VM_MakeMethod(&method, f.function, self);
        // Names self as the owner while the method is stored in it. The pop after the assignment
        // must match this push on each pass of the loop.
        GC_PushOwner(self);
        // The name is added to the variable table if it is new, so the test can later find the
        // member with Variable_Find.
        Value_Assign(self->GetOwnMemberRef(Variable_FindOrAdd(f.name)), &method);
        GC_PopOwners(1);
    }
    return result;
}

TVObjectBase* NewStruct() { return TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

class CompiledScript : public ::testing::Test {
protected:
    void SetUp() override {
        s_seen = {};
        scripts.Add("ovl_Script_sum", ovl_Script_sum);
        scripts.Add("ovl_Script_fail", ovl_Script_fail);
        // Takes id 0, so test_add gets id 1 and a reference that wrongly held 0 would call
        // something else by name.
        Code_Function_Add("show_debug_message", Builtin_Add, 1);
        Code_Function_Add("test_add", Builtin_Add, 2);
        Code_Function_Add("test_throw", Builtin_Throw, 0);
        // What the link table does at load for every function reference.
        Code_Function_IndexOf(s_addReference.name, &s_addReference.id);
        Code_Function_IndexOf(s_throwReference.name, &s_throwReference.id);
    }
    void TearDown() override {
        Code_Function_FreeAll();
        Method_ResetCaches();
    }
    TestScripts scripts;
};

TEST_F(CompiledScript, RunsWithItsFrameAndCallsTheResolvedBuiltin) {
    ASSERT_EQ(s_addReference.id, 1);
    TVObjectBase* self = NewStruct();
    TVObjectBase* outerSelf = NewStruct();
    // A self different from the one passed in lets the test see that the script's frame puts the
    // old one back.
    Code_CurrentSelf = outerSelf;
    RValue a, b, result;
    Value_InitReal(&a, 2);
    Value_InitReal(&b, 3);
    Value_InitUnset(&result);
    RValue* args[] = {&a, &b};

    // The function returns the very pointer it was given for the result.
    EXPECT_EQ(ovl_Script_sum(self, nullptr, &result, 2, args), &result);

    EXPECT_EQ(s_seen.frameName, "ovl_Script_sum");
    EXPECT_EQ(s_seen.line, 2);
    EXPECT_EQ(s_seen.currentSelf, self);
    EXPECT_EQ(s_seen.missingArgumentKind, VALUE_UNDEFINED);
    EXPECT_EQ(s_seen.builtin, "test_add");
    ASSERT_EQ(Value_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 5);
    EXPECT_EQ(StackTrace_Head, nullptr);
    EXPECT_EQ(Code_CurrentSelf, outerSelf);
    EXPECT_EQ(Builtin_Current, nullptr);
    // Its entry made the script's function object, once.
    TVObjectBase* function = VM_GetScriptFunction(kScriptId);
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->className, "[[Method]]");
    // The script's own record points to the same function object, so a later lookup need not
    // create another.
    EXPECT_EQ(Script_GetByIndex(0)->functionObject, function);
    // The variable is global, and the exception test expects it to be null at its end without
    // setting it first.
    Code_CurrentSelf = nullptr;
}

TEST_F(CompiledScript, NestedFramesLinkOutward) {
    StackTraceFrame outer;
    // The outer frame is linked by address to a variable of this test, so it must be popped before
    // the test returns.
    StackTrace_Push(&outer, "ovl_Object_obj_player_Step_0");
    RValue a, b, result;
    Value_InitReal(&a, 1);
    Value_InitReal(&b, 1);
    Value_InitUnset(&result);
    RValue* args[] = {&a, &b};
    ovl_Script_sum(nullptr, nullptr, &result, 2, args);
    EXPECT_EQ(s_seen.previous, &outer);
    EXPECT_EQ(StackTrace_Head, &outer);
    StackTrace_Pop(&outer);
    EXPECT_EQ(StackTrace_Head, nullptr);
}

TEST_F(CompiledScript, ExceptionUnwindsFrameSelfBuiltinAndLocals) {
    TVObjectBase* self = NewStruct();
    RValue text, result;
    Value_InitString(&text, "held by a local");
    Value_InitUnset(&result);
    RValue* args[] = {&text};
    // By the time the exception arrives here, the destructors of the locals and the frame have
    // run. The checks below look at each piece of global state they have to restore.
    EXPECT_THROW(ovl_Script_fail(self, nullptr, &result, 1, args), std::runtime_error);
    EXPECT_EQ(StackTrace_Head, nullptr);
    EXPECT_EQ(Code_CurrentSelf, nullptr);
    EXPECT_EQ(Builtin_Current, nullptr);
    EXPECT_EQ(text.str->refs, 1);  // the local's copy was released on the way out
    Value_Free(&text);
}

TEST_F(CompiledScript, ScriptAssetCodeDefinesItsFunctionsAsBoundMethods) {
    ScriptTableEntry entry{"ovl_GlobalScript_arithmetic", reinterpret_cast<CodeFunction>(&ovl_GlobalScript_arithmetic),
                           nullptr};
    CompiledCodeLinkTable link{};
    link.scriptTableLength = 1;
    link.scriptTable = &entry;
    // The link table is needed only while the code object is constructed. It is taken away again
    // before execution, which goes through the entry the object already found, so the entry must
    // outlive the code object.
    Code_LinkTable = &link;
    CCode code(0, 0);
    Code_LinkTable = nullptr;
    ASSERT_TRUE(code.isScript);

    TVObjectBase* global = NewStruct();
    RValue result;
    Value_InitUnset(&result);
    // Passing the struct as self makes the asset's code define its methods on it, as it would on
    // the real global object.
    Code_Execute(global, global, &code, &result, 0);

    const struct {
        const char* name;
        ScriptFunction function;
        const char* scriptName;
    } expected[] = {{"sum", ovl_Script_sum, "ovl_Script_sum"}, {"fail", ovl_Script_fail, "ovl_Script_fail"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const RValue* member = global->FindMember(Variable_Find(e.name));
        ASSERT_NE(member, nullptr);
        ASSERT_EQ(Value_Kind(member), VALUE_OBJECT);
        ASSERT_EQ(member->object->objectKind, OBJECT_KIND_METHOD);
        // This downcast is valid only for method objects, which is why the kind is asserted first.
        const auto* method = static_cast<const CScriptRef*>(member->object);
        EXPECT_EQ(method->compiledFunction, e.function);
        EXPECT_EQ(method->boundSelf.object, global);
        ASSERT_NE(method->constructionPrototype, nullptr);
        // The member is called "sum", but the prototype carries the name the function was
        // registered under, "ovl_Script_sum".
        EXPECT_STREQ(method->constructionPrototype->className, e.scriptName);
    }
}

TEST_F(CompiledScript, UnresolvedFunctionReferenceIsRefusedByName) {
    ReportCapture capture;
    NameIdRecord missing{"scr_not_there", -1};
    // The failed lookup leaves -1 in the record, and the call below then reports the record's
    // name.
    Code_Function_IndexOf(missing.name, &missing.id);
    ASSERT_EQ(missing.id, -1);
    RValue result;
    Value_InitReal(&result, 7);
    VM_CallBuiltinRef(nullptr, nullptr, result, 0, missing, nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "ERROR!!! :: attempting to call unknown builtin function scr_not_there\n");
    EXPECT_EQ(result.real, 7);  // left as the caller passed it
    // The fixture cleared this field, so an empty string shows that no test builtin was run.
    EXPECT_EQ(s_seen.builtin, "");
}

TEST_F(CompiledScript, ScriptArgsCopyPassedArgumentsAndPadWithUndefined) {
    RValue text, number;
    Value_InitString(&text, "arg");
    Value_InitReal(&number, 4);
    RValue* passed[] = {&text, &number};
    // The built count is the larger of the two passed arguments and the named parameters: 0 gives
    // 2, 2 gives 2, and 4 gives 4 with the last two undefined.
    for (int32_t named : {0, 2, 4}) {
        SCOPED_TRACE(named);
        ScriptArgs vector;
        ScriptArgs_Build(&vector, 2, named, passed);
        ASSERT_EQ(vector.count, named > 2 ? named : 2);
        // The value slot is a new one, but the string in it is shared, so its count goes from 1 to
        // 2.
        EXPECT_NE(vector.args[0], &text);
        EXPECT_EQ(vector.args[0]->str, text.str);
        EXPECT_EQ(text.str->refs, 2);
        EXPECT_EQ(vector.args[1]->real, 4);
        for (int32_t i = 2; i < vector.count; ++i) EXPECT_EQ(Value_Kind(vector.args[i]), VALUE_UNDEFINED);
        // Must run in each pass. Otherwise the count would start the next one at 2 and the check
        // above would see 3.
        ScriptArgs_Free(&vector);
        EXPECT_EQ(text.str->refs, 1);
    }
    Value_Free(&text);
}

}  // namespace
