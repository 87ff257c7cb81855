/*
 * Checks how function values become method objects, through VM_MakeMethod for compiled functions
 * and through the script-level builtin for indexes and existing methods. The fixture fills the
 * builtin table and the scripts, tests name functions by their index there, and TearDown empties
 * the table and the caches so that tests do not share objects. Much rests on identity: which calls
 * give the same object again and which make a new one. The last test runs method values and
 * records the self they ran on.
 */
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/code/ValueCall.h"

#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

namespace {

void Builtin_Nothing(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

// The tests compare these functions by address. The first two are registered as scripts by the
// fixture; NotAScript is not, which gives the case of a function without a script.
RValue* ovl_Script_walk(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }
RValue* ovl_Script_Enemy(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }
RValue* NotAScript(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

RValue Object(TVObjectBase* object) { return RValue{{.object = object}, 0, VALUE_OBJECT}; }

CScriptRef* MethodOf(const RValue& value) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || value.object->objectKind != OBJECT_KIND_METHOD)
        return nullptr;
    return static_cast<CScriptRef*>(value.object);
}

class Methods : public ::testing::Test {
protected:
    void SetUp() override {
        // Order gives the indexes the tests use: show_debug_message is builtin 0, walk is script 0
        // and Enemy is script 1, named as CALLABLE_SCRIPT_BASE + 1. The top bit of Enemy's code
        // index is what marks it as a constructor.
        Code_Function_Add("show_debug_message", Builtin_Nothing, 1);
        scripts.Add("ovl_Script_walk", ovl_Script_walk);
        scripts.Add("ovl_Script_Enemy", ovl_Script_Enemy)->codeIndex = int32_t(0x80000007);
    }
    void TearDown() override {
        Code_Function_FreeAll();
        Method_ResetCaches();
    }

    // The builtin `method` as a script calls it.
    RValue Method(const RValue& context, const RValue& function) {
        RValue args[] = {context, function};
        RValue result;
        Value_InitUnset(&result);
        // Starts as undefined, so a call that writes no result is seen as undefined by the tests.
        result.kind = VALUE_UNDEFINED;
        Method_Builtin(result, self, nullptr, 2, args);
        return result;
    }

    TestScripts scripts;
    TVObjectBase* self = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    const RValue undefined{{0.0}, 0, VALUE_UNDEFINED};
};

TEST_F(Methods, MadeMethodIsLinkedToItsScript) {
    TVObjectBase* bound = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue walk, enemy, plain;
    // The script is found by the function's address, so walk gets script 0's function object as
    // its construction prototype, while NotAScript matches no script and gets none. A null self
    // leaves the method unbound.
    VM_MakeMethod(&walk, ovl_Script_walk, bound);
    VM_MakeMethod(&enemy, ovl_Script_Enemy, nullptr);
    VM_MakeMethod(&plain, NotAScript, nullptr);

    CScriptRef* method = MethodOf(walk);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->compiledFunction, ovl_Script_walk);
    EXPECT_EQ(method->boundSelf.object, bound);
    ASSERT_NE(method->constructionPrototype, nullptr);
    EXPECT_EQ(method->constructionPrototype, Script_GetByIndex(0)->functionObject);
    EXPECT_STREQ(method->constructionPrototype->className, "ovl_Script_walk");
    EXPECT_FALSE(method->flags & OBJECT_FLAG_CONSTRUCTOR);

    EXPECT_EQ(Value_Kind(&MethodOf(enemy)->boundSelf), VALUE_UNSET);
    EXPECT_TRUE(MethodOf(enemy)->flags & OBJECT_FLAG_CONSTRUCTOR);  // its code index carries the mark
    EXPECT_EQ(MethodOf(plain)->constructionPrototype, nullptr);

    // The function object a compiled script asks for on entry is that same object.
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 0), method->constructionPrototype);
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE - 1), nullptr);
}

TEST_F(Methods, FunctionObjectOfCodeWithoutAScriptRecord) {
    // The fixture adds no script for index 5; making the CCode is enough for the look-up to find
    // it. The answer is code.functionObject, the same one on later calls, and its class name is a
    // general one instead of a script's.
    CCode code(5, 0);
    TVObjectBase* function = VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 5);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function, code.functionObject);
    EXPECT_STREQ(function->className, "[[Method]]");
    EXPECT_TRUE(function->flags & OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 5), function);
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 77), nullptr);
    // Ids that meet in one place of the look-up's cache each keep their own answer.
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 5 + int32_t(kScriptFunctionCacheSize)), nullptr);
    EXPECT_EQ(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 5), function);
}

TEST_F(Methods, UnboundScriptMethodsAreMadeOnceBoundOnesEachTime) {
    // Without a context, the method for script 1 is kept and handed out again. With one, each call
    // makes a new object, because the bound self is stored in the method.
    const RValue first = Method(undefined, RealValue(CALLABLE_SCRIPT_BASE + 1));
    const RValue second = Method(undefined, RealValue(CALLABLE_SCRIPT_BASE + 1));
    ASSERT_NE(MethodOf(first), nullptr);
    EXPECT_EQ(first.object, second.object);
    EXPECT_EQ(MethodOf(first)->compiledFunction, ovl_Script_Enemy);
    EXPECT_STREQ(first.object->className, "method");

    const RValue context = Object(self);
    const RValue boundA = Method(context, RealValue(CALLABLE_SCRIPT_BASE + 1));
    const RValue boundB = Method(context, RealValue(CALLABLE_SCRIPT_BASE + 1));
    ASSERT_NE(MethodOf(boundA), nullptr);
    EXPECT_NE(boundA.object, boundB.object);
    EXPECT_EQ(MethodOf(boundA)->boundSelf.object, self);

    // Rebinding an existing method of a script makes a new one for the new context.
    const RValue rebound = Method(context, first);
    EXPECT_NE(rebound.object, first.object);
    EXPECT_EQ(MethodOf(rebound)->boundSelf.object, self);
    EXPECT_EQ(MethodOf(rebound)->compiledFunction, ovl_Script_Enemy);
}

// A game restart drops the global container that kept the cached methods and function objects
// alive, so the caches go with it: the next game gets its own.
TEST_F(Methods, ARestartForgetsTheCachedMethodsAndFunctionObjects) {
    const RValue before = Method(undefined, RealValue(CALLABLE_SCRIPT_BASE + 1));
    TVObjectBase* functionBefore = VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 1);
    // The script record has its own pointer to the function object, so it is cleared too;
    // otherwise the look-up could answer the old one. After the reset the old pointers are just
    // compared, not read through.
    Script_GetByIndex(1)->functionObject = nullptr;
    GC_ResetGlobals();
    EXPECT_NE(Method(undefined, RealValue(CALLABLE_SCRIPT_BASE + 1)).object, before.object);
    EXPECT_NE(VM_GetScriptFunction(CALLABLE_SCRIPT_BASE + 1), functionBefore);
}

TEST_F(Methods, BuiltinMethodsWrapTheBuiltin) {
    // Context -1 stands for the calling self, and function 0 is the builtin's table index.
    const RValue builtin = Method(RealValue(-1), RealValue(0));
    CScriptRef* method = MethodOf(builtin);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->nativeFunction, Builtin_Nothing);
    EXPECT_EQ(method->boundSelf.object, self);
    EXPECT_STREQ(builtin.object->className, "Function");
    EXPECT_NE(Method(undefined, RealValue(0)).object, Method(undefined, RealValue(0)).object);
    // A method with no script behind it is given back as it is.
    EXPECT_EQ(Method(Object(self), builtin).object, builtin.object);
}

TEST_F(Methods, FunctionsAndContextsThatNameNothing) {
    ReportCapture capture;
    // A missing script still answers the object kind, but with a null pointer, so kind and pointer
    // are checked apart. Of these rows, just the unknown instance id leaves a report.
    const struct {
        const char* name;
        RValue context;
        RValue function;
        uint32_t kind;
        bool holdsObject;
        std::vector<std::string> reports;
    } cases[] = {
        {"no instance of that id", RealValue(100050), RealValue(0), VALUE_UNDEFINED, false,
         {"ERROR!!! :: Unable to find instance for id 100050\n"}},
        {"-16 is unbound", RealValue(-16), RealValue(CALLABLE_SCRIPT_BASE), VALUE_OBJECT, true, {}},
        {"-1 names no function", undefined, RealValue(-1), VALUE_UNDEFINED, false, {}},
        {"no such script", undefined, RealValue(CALLABLE_SCRIPT_BASE + 9), VALUE_OBJECT, false, {}},
        {"bit 24", undefined, RealValue(1 << 24 | 12345), VALUE_UNDEFINED, false, {}},
        {"a struct is no method", undefined, Object(self), VALUE_UNDEFINED, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture runs through the whole table, so each row compares the lines added since
        // this mark.
        const size_t before = capture.Lines().size();
        const RValue result = Method(c.context, c.function);
        EXPECT_EQ(Value_Kind(&result), c.kind);
        if (c.kind == VALUE_OBJECT) {
            EXPECT_EQ(result.object != nullptr, c.holdsObject);
        }
        EXPECT_EQ(std::vector<std::string>(capture.Lines().begin() + before, capture.Lines().end()), c.reports);
    }
}

}  // namespace

namespace {

TVObjectBase* s_calledSelf = nullptr;
void RecordSelf(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) { s_calledSelf = self; }

TEST_F(Methods, MethodValuesRunOnTheirBoundSelfOrTheCallers) {
    // This is the second builtin added, so its index is 1.
    Code_Function_Add("record_self", RecordSelf, 0);
    const RValue unbound = Method(undefined, RealValue(1));
    TVObjectBase* other = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    const RValue bound = Method(Object(other), RealValue(1));
    RValue result;
    Value_InitUnset(&result);

    // A method without a bound self runs on the caller's; the bound one below runs on other
    // although self is passed. The return value is 0 when the method ran and 1 when the value was
    // refused.
    EXPECT_EQ(Value_CallMethod(self, nullptr, &result, &unbound, 0, nullptr), 0);
    EXPECT_EQ(s_calledSelf, self);
    EXPECT_EQ(Value_CallMethodOnSelf(self, &result, &bound, 0, nullptr), 0);
    EXPECT_EQ(s_calledSelf, other);

    // Anything but a method is not called at all.
    s_calledSelf = nullptr;
    // 1 is also the index of record_self, but a bare number is not looked up as a function here.
    const RValue number = RealValue(1);
    EXPECT_EQ(Value_CallMethod(self, nullptr, &result, &number, 0, nullptr), 1);
    EXPECT_EQ(s_calledSelf, nullptr);
}

}  // namespace
