/*
 * Calls the internal builtins by name, the way compiled code reaches them, and checks the values,
 * objects and reports they produce. The fixture registers the builtins, three small scripts and a
 * fresh global struct, and Call looks up the id and passes the caller struct as self. Constructors
 * show their work by leaving members on the struct they ran on, so a test can tell which object
 * was self. Errors come out as report lines while the script runtime is down and as thrown values
 * once its flag is set, and both ways are covered.
 */
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/InternalBuiltins.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ThrownError.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A struct constructor as the compiler makes one: it fills self from its arguments.
RValue* ovl_Script_Point(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
    self->AddValue("x", Code_GetArgument(0, argc, args), 7);
    // Stores other on the new struct so that a test can see who was calling when the constructor
    // ran.
    self->AddObject("maker", other, 7);
    return result;
}
// Registered without the usual prefix, for the test of how the global variable gets its name.
RValue* Vector(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    self->AddReal("length", 1, 7);
    return result;
}
RValue* ovl_Script_plain(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    self->AddReal("ran", 1, 7);
    return result;
}

// The top bit of a script's code index marks it as a constructor, and the lower bits still hold
// the index. The cast is needed because the number does not fit a positive int32_t.
constexpr int32_t kConstructorMark = int32_t(0x80000000);

class InternalBuiltins : public ObjectTest {
protected:
    void SetUp() override {
        Internal_RegisterBuiltins();
        // Point gets the bare mark with index 0 and Vector gets the mark with index 1. The plain
        // script below is left without a mark, so that using it with new is reported.
        scripts.Add("ovl_Script_Point", ovl_Script_Point)->codeIndex = kConstructorMark;
        scripts.Add("Vector", Vector)->codeIndex = kConstructorMark | 1;
        scripts.Add("ovl_Script_plain", ovl_Script_plain);
        // Remembered because the global object is shared by the whole program. TearDown puts it
        // back before the test's objects are cleaned up.
        savedGlobal = g_GlobalObject;
        g_GlobalObject = NewStruct();
        caller = NewStruct();
    }
    void TearDown() override {
        g_GlobalObject = savedGlobal;
        Code_Function_FreeAll();
        Method_ResetCaches();
        ObjectTest::TearDown();
    }

    // Calls the internal builtin of that name as compiled code does. What it makes is left to the
    // collector.
    RValue Call(const char* name, std::vector<RValue> args) {
        int32_t id;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        std::vector<RValue*> pointers;
        // These point into the vector above, which must not change size until the call is done.
        for (RValue& arg : args) pointers.push_back(&arg);
        RValue result = RawValue(VALUE_UNDEFINED, 0);
        // Self is the caller struct and other is null, which the tests of the self and other
        // builtins rely on.
        VM_CallBuiltin(caller, nullptr, result, int(args.size()), id, pointers.data());
        return result;
    }

    static const RValue* Member(TVObjectBase* object, const char* name) {
        // A name that was never registered gives a negative id. It is answered with null here
        // instead of being passed on to FindMember.
        const int32_t id = Variable_Find(name);
        return id < 0 ? nullptr : object->FindMember(id);
    }

    TestScripts scripts;
    TVObjectBase* savedGlobal = nullptr;
    TVObjectBase* caller = nullptr;
};

TEST_F(InternalBuiltins, RegisterInTheirFixedOrder) {
    const char* first[] = {"@@NewOVLObject@@", "@@NewOVLArray@@", "@@This@@", "@@Global@@", "$PRINT"};
    // A record's position is its id, so $PRINT, the fifth name, has id 4.
    for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(Builtin_Table.records[i].name, first[i]);
    EXPECT_STREQ(Builtin_Table.records[Builtin_Table.count - 1].name, "@@CopyStatic@@");
    int32_t instanceOf;
    ASSERT_TRUE(Code_Function_IndexOf("@@instanceof@@", &instanceOf));
    EXPECT_EQ(Builtin_Table.records[instanceOf].argumentCount, 2);
}

TEST_F(InternalBuiltins, NewWithAScriptConstructorBuildsANamedStruct) {
    // The first argument says what to construct and the rest are handed to the constructor, so 3
    // arrives as its argument 0 and ends up in x.
    const RValue made = Call("@@NewOVLObject@@", {RealValue(CALLABLE_SCRIPT_BASE + 0), RealValue(3)});
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    TVObjectBase* point = made.object;
    EXPECT_STREQ(point->className, "ovl_Script_Point");
    EXPECT_EQ(Member(point, "x")->real, 3.0);
    // While the constructor runs, self is the new struct and the struct that called new has become
    // other.
    EXPECT_EQ(Member(point, "maker")->object, caller);

    // The script's method now lives in the global variable named after the script, and its
    // function object is the struct's prototype.
    const RValue* global = Member(g_GlobalObject, "Point");
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(TVObjectBase::IsMethod(global->object));
    const auto* method = static_cast<const CScriptRef*>(global->object);
    EXPECT_EQ(point->prototype, method->constructionPrototype);
    EXPECT_STREQ(point->prototype->className, "ovl_Script_Point");
    // The method kept in the global is bound to nothing, so it holds on to no struct that was
    // built with it.
    EXPECT_EQ(Value_Kind(&method->boundSelf), VALUE_UNSET);

    // A second new gives a separate struct with the same prototype. The first keeps its x of 3, so
    // the two share no members.
    const RValue again = Call("@@NewOVLObject@@", {RealValue(CALLABLE_SCRIPT_BASE + 0), RealValue(4)});
    EXPECT_NE(again.object, point);
    EXPECT_EQ(again.object->prototype, point->prototype);
    EXPECT_EQ(Member(point, "x")->real, 3.0);
}

TEST_F(InternalBuiltins, NewNamesTheGlobalAfterTheWholeNameWithoutThePrefix) {
    // Point lost its "ovl_Script_" prefix when its global was named. This script's name has no
    // such prefix, so it is used whole.
    const RValue made = Call("@@NewOVLObject@@", {RealValue(CALLABLE_SCRIPT_BASE + 1)});
    EXPECT_STREQ(made.object->className, "Vector");
    EXPECT_EQ(Member(made.object, "length")->real, 1.0);
    const RValue* global = Member(g_GlobalObject, "Vector");
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(TVObjectBase::IsMethod(global->object));
}

TEST_F(InternalBuiltins, NewRunsAMethodBoundElsewhereOnTheNewStructOnly) {
    RValue bound;
    // The binding to the global object would normally decide self. New has to override it for one
    // call only.
    VM_MakeMethod(&bound, ovl_Script_Point, g_GlobalObject);
    Keep(bound.object);
    const RValue made = Call("@@NewOVLObject@@", {bound, RealValue(8)});
    EXPECT_EQ(Member(made.object, "x")->real, 8.0);
    EXPECT_EQ(Member(g_GlobalObject, "x"), nullptr);
    // Checked after construction: the binding must be back to the global object, or the plain call
    // below would write into the struct.
    EXPECT_EQ(static_cast<CScriptRef*>(bound.object)->boundSelf.object, g_GlobalObject);

    // A later plain call runs on the global object again, not on the last struct built.
    RValue result = RawValue(VALUE_UNDEFINED, 0);
    RValue arg = RealValue(9);
    // Called without new, the method writes 9 to x on the global object, while the struct built
    // earlier keeps its 8.
    EXPECT_EQ(Value_CallMethod(caller, nullptr, &result, &bound, 1, &arg), 0);
    EXPECT_EQ(Member(g_GlobalObject, "x")->real, 9.0);
    EXPECT_EQ(Member(made.object, "x")->real, 8.0);
}

TEST_F(InternalBuiltins, NewReportsWhatCannotConstruct) {
    ReportCapture capture;
    const RValue plain = Call("@@NewOVLObject@@", {RealValue(CALLABLE_SCRIPT_BASE + 2)});
    EXPECT_EQ(Member(plain.object, "ran")->real, 1.0);  // reported, then called all the same
    // A number that names no script is reported, yet an empty struct with the class name "Object"
    // still comes back.
    const RValue number = Call("@@NewOVLObject@@", {RealValue(5)});
    EXPECT_STREQ(number.object->className, "Object");
    // Only positions 0 to 2 are registered, so 7 names no script.
    Call("@@NewOVLObject@@", {RealValue(CALLABLE_SCRIPT_BASE + 7)});
    EXPECT_EQ(Member(g_GlobalObject, "<undefined>"), nullptr);  // no global made for a missing script
    // An unset value gets its own message, separate from that for a value which exists but is no
    // function.
    Call("@@NewOVLObject@@", {RawValue(VALUE_UNSET, 0)});
    Call("@@new@@", {ObjectValue(NewStruct())});
    Call("@@new@@", {RealValue(1)});
    // One line for each of the six calls above, in the same order. The last two show that a struct
    // without a function and a plain number are told apart.
    const std::vector<std::string> expected = {
        "ERROR!!! :: target function for 'new' must be a constructor\n",
        "ERROR!!! :: Trying to construct something that isn't a function\n",
        "ERROR!!! :: Trying to construct something that isn't a function\n",
        "ERROR!!! :: Trying to find a constructor which does not exist\n",
        "ERROR!!! :: Trying to construct something that isn't a function\n",
        "ERROR!!! :: Trying to construct something which isn't an object\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(InternalBuiltins, InterpretedNewUsesTheConstructHook) {
    // The last argument decides whether the native method can construct. The same call with false,
    // further down, makes new report a missing constructor.
    CScriptRef* constructible = Keep(Method_CreateNative(Runner_DoNothing, 0, true));
    const RValue made = Call("@@new@@", {ObjectValue(constructible)});
    ASSERT_EQ(Value_Kind(&made), VALUE_OBJECT);
    EXPECT_STREQ(made.object->className, "Object");
    EXPECT_EQ(made.object->prototype, g_SharedPrototypes.object);

    ReportCapture capture;
    Call("@@new@@", {ObjectValue(Keep(Method_CreateNative(Runner_DoNothing, 0, false)))});
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"ERROR!!! :: Trying to construct something that does not have a constructor\n"});
}

TEST_F(InternalBuiltins, TypeOfNamesEachKind) {
    RValue text = StringValue("s");
    CScriptRef* method = Keep(Method_CreateNative(Runner_DoNothing, 0, false));
    // The less obvious rows: a reference counts as a number, unset reads as undefined, a null
    // value and a null object pointer are both "object", and an array gives "[[unknown]]".
    const struct {
        RValue value;
        const char* type;
    } cases[] = {
        {RealValue(1), "number"},       {Int32Value(1), "number"},       {RawValue(VALUE_INT64, 1), "number"},
        {RawValue(VALUE_REF, 1), "number"}, {text, "string"},            {RawValue(VALUE_UNDEFINED, 0), "undefined"},
        {RawValue(VALUE_UNSET, 0), "undefined"}, {ObjectValue(method), "function"}, {ObjectValue(NewStruct()), "object"},
        {RawValue(VALUE_OBJECT, 0), "object"}, {RawValue(VALUE_NULL, 0), "object"}, {BoolValue(true), "boolean"},
        {RawValue(VALUE_ARRAY, 0), "[[unknown]]"},
    };
    for (const auto& c : cases) {
        RValue type = Call("@@typeof@@", {c.value});
        EXPECT_STREQ(type.str->text, c.type);
        // Each call returns a string that the test has to release.
        Value_Free(&type);
    }
    Value_Free(&text);
}

TEST_F(InternalBuiltins, LiteralsOfStructsArraysAndAccessors) {
    RValue a = StringValue("lit_a");
    RValue b = StringValue("lit_b");
    RValue odd = StringValue("lit_odd");
    // Arguments are read as pairs of name and value. Five of them make two pairs, and the fifth, a
    // name with no value, is dropped.
    const RValue object = Call("@@NewObject@@", {a, RealValue(1), b, RealValue(2), odd});
    EXPECT_EQ(Member(object.object, "lit_a")->real, 1.0);
    EXPECT_EQ(Member(object.object, "lit_b")->real, 2.0);
    EXPECT_EQ(Member(object.object, "lit_b")->flags, 7u);
    EXPECT_EQ(Member(object.object, "lit_odd"), nullptr);

    RValue array = Call("@@NewOVLArray@@", {RealValue(1), a, RealValue(3)});
    ASSERT_EQ(Value_Kind(&array), VALUE_ARRAY);
    ASSERT_EQ(array.array->length, 3);
    // The returned value holds the only reference to the new array, and no owner has been set for
    // it yet.
    EXPECT_EQ(array.array->refCount, 1);
    EXPECT_EQ(array.array->owner, nullptr);
    EXPECT_EQ(array.array->items[0].real, 1.0);
    EXPECT_STREQ(array.array->items[1].str->text, "lit_a");
    EXPECT_EQ(array.array->items[2].real, 3.0);
    for (RValue* text : {&a, &b, &odd}) Value_Free(text);

    CScriptRef* setter = Keep(Method_CreateNative(Runner_DoNothing, 1, false));
    CScriptRef* getter = Keep(Method_CreateNative(Runner_DoNothing, 0, false));
    // The setter is passed first and the getter second, but they are stored the other way round:
    // slot 0 is the getter and slot 1 the setter.
    const RValue pair = Call("@@NewProperty@@", {ObjectValue(setter), ObjectValue(getter)});
    ASSERT_EQ(pair.object->objectKind, OBJECT_KIND_ACCESSOR_PAIR);
    EXPECT_EQ(Value_Kind(&pair.object->slots[0]), VALUE_ACCESSOR);
    EXPECT_EQ(pair.object->slots[0].object, getter);
    EXPECT_EQ(pair.object->slots[1].object, setter);
}

TEST_F(InternalBuiltins, SelfOtherGlobalAndNull) {
    EXPECT_EQ(Call("@@This@@", {}).object, caller);
    // Call passes null as other, and that is what comes back.
    EXPECT_EQ(Call("@@Other@@", {}).object, nullptr);
    EXPECT_EQ(Call("@@Global@@", {}).object, g_GlobalObject);
    EXPECT_EQ(Call("@@GlobalScope@@", {}).object, g_GlobalObject);
    const RValue null = Call("@@Null@@", {});
    EXPECT_EQ(Value_Kind(&null), VALUE_NULL);
    // Differs from the value above in its kind: this is an object value whose pointer is null, not
    // a value of the null kind.
    const RValue nullObject = Call("@@NullObject@@", {});
    EXPECT_EQ(Value_Kind(&nullObject), VALUE_OBJECT);
    EXPECT_EQ(nullObject.object, nullptr);
    // Here -1 stands for the calling self, while -4 gives a null object.
    EXPECT_EQ(Call("@@GetInstance@@", {RealValue(-1)}).object, caller);
    EXPECT_EQ(Call("@@GetInstance@@", {RealValue(-4)}).object, nullptr);
}

TEST_F(InternalBuiltins, InstanceOfReportsWhatItCannotTest) {
    ReportCapture capture;
    CScriptRef* method = Keep(Method_CreateNative(Runner_DoNothing, 0, false));
    const RValue left = ObjectValue(NewStruct());
    // The right-hand side of instanceof is the first argument and the value being tested is the
    // second.
    const RValue refused = Call("@@instanceof@@", {RealValue(1), left});
    EXPECT_EQ(Value_Kind(&refused), VALUE_BOOL);
    // A refused test still answers with a bool, whose number is kept in the real field.
    EXPECT_EQ(refused.real, 0.0);
    Call("@@instanceof@@", {ObjectValue(NewStruct()), left});
    // Without this hook even a real method object is refused, with the message ending in (1). A
    // plain struct gets the one ending in (2).
    method->hasInstance = nullptr;
    Call("@@instanceof@@", {ObjectValue(method), left});
    // The hook is still null here, yet the message is about the left side, so a missing left side
    // is noticed before the hook is looked at.
    Call("@@instanceof@@", {ObjectValue(method), RawValue(VALUE_UNSET, 0)});
    // Puts the hook back, so the next call gets as far as the hook itself, which answers 0 and
    // adds the fifth report.
    method->hasInstance = Method_HasInstance;
    const RValue noPrototype = Call("@@instanceof@@", {ObjectValue(method), left});
    EXPECT_EQ(noPrototype.real, 0.0);
    const std::vector<std::string> expected = {
        "ERROR!!! :: Trying to look for instances of something which isn't an object\n",
        "ERROR!!! :: Trying to find instances of something which isn't a function (2)\n",
        "ERROR!!! :: Trying to find instances of something which isn't a function (1)\n",
        "ERROR!!! :: lhs of instanceof does not exist\n",
        "ERROR!!! :: Left-hand side of instanceof is not an object\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(InternalBuiltins, MissingValuesRaiseReferenceErrors) {
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"@@instanceof@@", {ObjectValue(NewStruct()), RawValue(VALUE_UNSET, 0)}, "lhs of instanceof does not exist"},
        {"@@instanceof@@", {RawValue(VALUE_UNSET, 0), RealValue(1)}, "rhs of instanceof does not exist"},
        {"@@new@@", {RawValue(VALUE_UNSET, 0)}, "Trying to find a constructor which does not exist"},
        {"@@NewOVLObject@@", {RawValue(VALUE_UNSET, 0)}, "Trying to find a constructor which does not exist"},
    };
    for (const auto& c : cases) {
        // While this flag is set an error is thrown as a script value instead of being written as
        // a report.
        Error_ScriptRuntimeUp = true;
        RValue error = RawValue(VALUE_UNDEFINED, 0);
        try {
            Call(c.builtin, c.args);
        } catch (const TVOVLException& exception) {
            // The exception object ends with the catch block, so its value is copied out for the
            // checks below.
            Value_InitCopy(&error, &exception.value);
        }
        // Cleared before the assertions, because a failing ASSERT leaves the function at once and
        // would leave the flag set for later tests.
        Error_ScriptRuntimeUp = false;
        // If nothing was thrown, the value is still undefined and the test stops here, before
        // reading members.
        ASSERT_EQ(Value_Kind(&error), VALUE_OBJECT) << c.builtin;
        EXPECT_EQ(MemberText(error, "name"), "ReferenceError");
        EXPECT_EQ(MemberText(error, "message"), c.message);
        EXPECT_STREQ(error.object->className, "Error");
        EXPECT_EQ(error.object->prototype, nullptr);
        // The error's prototype pointer is null, but its slot 0 holds an object whose constructor
        // member points back to the error.
        const RValue& link = error.object->slots[0];
        ASSERT_EQ(Value_Kind(&link), VALUE_OBJECT);
        EXPECT_EQ(link.object->FindMember(Variable_Find("constructor"))->object, error.object);
    }
}

TEST_F(InternalBuiltins, InstanceOfFindsThePrototypeOnTheChain) {
    CScriptRef* constructor = Keep(new CScriptRef(1, VALUE_UNSET));
    // This object is built by hand, so the one slot it was made for has to be allocated before
    // anything is stored in it.
    constructor->slots = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue), __FILE__, __LINE__, true));
    TVObjectBase* prototype = NewStruct();
    // Slot 0 holds the prototype that the hook searches for along the tested object's chain.
    constructor->slots[0] = ObjectValue(prototype);
    constructor->hasInstance = Method_HasInstance;
    TVObjectBase* direct = NewStruct();
    direct->prototype = prototype;
    TVObjectBase* indirect = NewStruct();
    indirect->prototype = direct;
    // Found in two steps: indirect leads to direct, and direct leads to the prototype.
    EXPECT_EQ(Call("@@instanceof@@", {ObjectValue(constructor), ObjectValue(indirect)}).real, 1.0);
    // The search begins at an object's prototype, not at the object itself, so the prototype is no
    // instance of its own constructor.
    EXPECT_EQ(Call("@@instanceof@@", {ObjectValue(constructor), ObjectValue(prototype)}).real, 0.0);
    EXPECT_EQ(Call("@@instanceof@@", {ObjectValue(constructor), RealValue(3)}).real, 0.0);
}

TEST_F(InternalBuiltins, PrintAndFailureHooksPassTheirTextUnchanged) {
    ReportCapture capture;
    // The percent signs would change or break the output if the text were ever used as a format
    // string.
    RValue text = StringValue("100% done %s");
    Call("$PRINT", {text});
    Call("testFailed", {text});
    Call("$ERROR", {RealValue(2)});
    Value_Free(&text);
    // Printing adds nothing to the text. The failure hooks put a prefix before it and a newline
    // after it, and the number 2 is turned into text first.
    const std::vector<std::string> expected = {"100% done %s", "ERROR!!! :: 100% done %s\n", "ERROR!!! :: 2\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(InternalBuiltins, DeleteLeavesTheCallersValueAlone) {
    RValue text = StringValue("kept");
    const RValue result = Call("@@delete@@", {text});
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
    // A count of 1 shows that the builtin neither released the caller's string nor kept a
    // reference to it.
    EXPECT_EQ(text.str->refs, 1);
    EXPECT_STREQ(text.str->text, "kept");
    Value_Free(&text);
}

}  // namespace
