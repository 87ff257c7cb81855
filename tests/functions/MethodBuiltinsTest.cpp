/*
 * Checks the builtins that bind a function to an object, call it with a run of an array, and make
 * and query weak references. The fixture registers the math builtins together with a recording
 * builtin, so a test can go through method_call and then read from Received() exactly what was
 * passed on. Helpers hang arrays, targets and references on the global object, which keeps them
 * alive when a test runs the collector. Wrong input shows up as an undefined answer, a captured
 * report line, or both.
 */
#include "functions/MathBuiltins.h"

#include "CollectorBuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"

#include "runtime/instances/Instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the last call of the recording builtin received.
std::vector<double>& Received() {
    // The list outlives a single call and a single test, so a test that must know whether the
    // builtin ran writes {-1} here first.
    static std::vector<double> received;
    return received;
}

void RecordArguments(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Clearing first makes a call without arguments leave an empty list, which differs from the
    // {-1} a test put there.
    Received().clear();
    for (int i = 0; i < argc; ++i) Received().push_back(args[i].real);
}

RValue* ovl_Script_walk(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

void RegisterWithRecorder() {
    Function_Math_Init();
    Code_Function_Add("record_arguments", RecordArguments, -1);
}

class MethodBuiltins : public CollectorBuiltinCalls<RegisterWithRecorder> {
protected:
    void SetUp() override {
        CollectorBuiltinCalls::SetUp();
        scripts.Add("ovl_Script_walk", ovl_Script_walk);
    }

    // A new array that the global object holds, of reals or of the given values.
    RValue Array(const std::vector<RValue>& values) {
        RefDynamicArrayOfRValue* array = NewArray(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) array->items[i] = values[i];
        // The counter gives each array a member name of its own, array0 and then array1, so a new
        // array does not push an earlier one out and leave it to the collector.
        SetArrayMember(g_GlobalObject, ("array" + std::to_string(arrays_++)).c_str(), array);
        return ArrayValue(array);
    }
    RValue Reals(std::initializer_list<double> reals) {
        std::vector<RValue> values;
        for (double real : reals) values.push_back(Real(real));
        return Array(values);
    }

    // A weak reference that the global object holds; its target lives while alive is true.
    RValue Weak(bool alive) {
        TVObjectBase* target = NewStruct();
        // Without this member only the weak reference points to the target, and the next
        // collection takes it. The counter is shared by all names: a first call with alive true
        // uses target0 and weak1.
        if (alive) g_GlobalObject->AddObject(("target" + std::to_string(arrays_++)).c_str(), target, 0);
        RValue weak = Call("weak_ref_create", {ObjectValue(target)});
        // The reference is an object as well and has to survive the collection itself.
        g_GlobalObject->AddObject(("weak" + std::to_string(arrays_++)).c_str(), weak.object, 0);
        return weak;
    }

    int32_t recorder() {
        // Looked up by name because the index depends on how many builtins were registered before
        // the recorder.
        int32_t id = -1;
        Code_Function_IndexOf("record_arguments", &id);
        return id;
    }

    TestScripts scripts;
    const RValue undefined{{0.0}, 0, VALUE_UNDEFINED};

private:
    int arrays_ = 0;
};

TEST_F(MethodBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    // A count of -1 marks a variable number of arguments: method_call gets from one to four of
    // them in the tests below.
    const Registration expected[] = {
        {"method", 2},          {"method_get_index", 1}, {"method_get_self", 1},     {"method_call", -1},
        {"weak_ref_create", 1}, {"weak_ref_alive", 1},   {"weak_ref_any_alive", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(MethodBuiltins, IndexAndSelfTakeAMethodApart) {
    const RValue builtin = Call("method", {undefined, Real(recorder())});
    g_GlobalObject->AddObject("builtin", builtin.object, 0);
    EXPECT_EQ(Call("method_get_index", {builtin}).real, recorder());

    const RValue script = Call("method", {undefined, Real(CALLABLE_SCRIPT_BASE)});
    EXPECT_EQ(Call("method_get_index", {script}).real, CALLABLE_SCRIPT_BASE);
    // A plain number is not a method, so there is no index to give, not even the number itself.
    EXPECT_EQ(Value_Kind(&Call("method_get_index", {Real(5)})), VALUE_UNDEFINED);

    // A method bound to undefined has no self, and the answer is the same as for a value that is
    // no method at all.
    EXPECT_EQ(Value_Kind(&Call("method_get_self", {script})), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Call("method_get_self", {Real(5)})), VALUE_UNDEFINED);

    TVObjectBase* owner = NewStruct();
    g_GlobalObject->AddObject("owner", owner, 0);
    const RValue bound = Call("method", {ObjectValue(owner), Real(CALLABLE_SCRIPT_BASE)});
    g_GlobalObject->AddObject("bound", bound.object, 0);
    const RValue& self = Call("method_get_self", {bound});
    EXPECT_EQ(Value_Kind(&self), VALUE_OBJECT);
    EXPECT_EQ(self.object, owner);

    // Structs and instances answer differently: for a struct method_get_self gives the object, for
    // an instance it gives the id as a real, here 100007.
    CInstance* instance = new CInstance(0, 0, 100007, 0, false);
    g_GlobalObject->AddObject("instance", instance, 0);
    const RValue onInstance = Call("method", {ObjectValue(instance), Real(CALLABLE_SCRIPT_BASE)});
    g_GlobalObject->AddObject("onInstance", onInstance.object, 0);
    const RValue& id = Call("method_get_self", {onInstance});
    EXPECT_EQ(Value_Kind(&id), VALUE_REAL);
    EXPECT_EQ(id.real, 100007);
}

TEST_F(MethodBuiltins, MethodCallPassesARunOfTheArray) {
    // A negative offset counts from the end and a negative count walks backwards, so {-1, -2} over
    // 1, 2, 3 starts at the 3 and passes 3, 2. Counts are cut at the ends: {1, 10} passes 2, 3 and
    // {0, -5} passes only 1. An offset of 5 without a count in a two-item array passes nothing.
    const struct {
        std::vector<double> array;
        std::vector<double> range;  // offset and count, as many as are passed
        std::vector<double> received;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2}, {2, 3}},
        {{1, 2, 3}, {-1, -2}, {3, 2}},
        {{1, 2}, {5}, {}},
        {{1, 2, 3}, {}, {1, 2, 3}},
        {{1, 2, 3}, {1, 10}, {2, 3}},
        {{1, 2, 3}, {0, -5}, {1}},
        // Offsets past either end stay inside the array.
        {{1, 2, 3}, {-10, 2}, {1, 2}},
        {{1, 2, 3}, {3, -2}, {3, 2}},
        {{}, {0, -1}, {}},
    };
    for (const auto& c : cases) {
        // The empty array only fills the second place until the real one is built below.
        std::vector<RValue> args{Real(recorder()), Array({})};
        std::vector<RValue> items;
        for (double real : c.array) items.push_back(Real(real));
        args[1] = Array(items);
        for (double n : c.range) args.push_back(Real(n));
        // For the cases that expect an empty list this proves the recorder was really called: had
        // it not run, the -1 would still be there.
        Received() = {-1};
        Call("method_call", args);
        EXPECT_EQ(Received(), c.received) << c.array.size() << " items, " << c.range.size() << " range arguments";
    }
}

TEST_F(MethodBuiltins, MethodCallWantsAnArray) {
    ReportCapture capture;
    Received() = {-1};
    EXPECT_EQ(Value_Kind(&Call("method_call", {Real(recorder()), Real(3)})), VALUE_UNDEFINED);
    Call("method_call", {Real(recorder())});
    // The two calls together leave exactly one line. Arguments are numbered from 0 in this
    // message, so argument 1 is the one after the function.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: method_call : argument 1 must be an array\n"});
    // The -1 is untouched, so neither call reached the recorder.
    EXPECT_EQ(Received(), std::vector<double>{-1});
}

TEST_F(MethodBuiltins, AWeakReferenceIsAliveWhileItsTargetLives) {
    TVObjectBase* target = NewStruct();
    g_GlobalObject->AddObject("target", target, 0);
    const RValue weak = Call("weak_ref_create", {ObjectValue(target)});
    ASSERT_EQ(Value_Kind(&weak), VALUE_OBJECT);
    // Checked with ASSERT because the cast below is only valid for this kind of object.
    ASSERT_EQ(weak.object->objectKind, OBJECT_KIND_WEAKREF);
    CWeakRef* reference = static_cast<CWeakRef*>(weak.object);
    EXPECT_EQ(reference->target, target);
    g_GlobalObject->AddObject("weak", reference, 0);
    EXPECT_EQ(Call("weak_ref_alive", {weak}).real, 1.0);

    // Writing a real over the member drops the hold on the target. The weak reference still points
    // to it but must not keep it from being collected.
    g_GlobalObject->AddReal("target", 0, 0);
    Collect(1);
    const RValue& alive = Call("weak_ref_alive", {weak});
    EXPECT_EQ(Value_Kind(&alive), VALUE_BOOL);
    EXPECT_EQ(alive.real, 0.0);
    // Undefined means the argument is no weak reference, which is kept apart from the false of a
    // dead one.
    EXPECT_EQ(Value_Kind(&Call("weak_ref_alive", {ObjectValue(NewStruct())})), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Call("weak_ref_alive", {Real(3)})), VALUE_UNDEFINED);
}

TEST_F(MethodBuiltins, AnyAliveLooksAtARunOfWeakReferencesOnly) {
    const RValue live = Weak(true);
    const RValue dead = Weak(false);
    Collect(1);
    // The cases below are meaningless unless the collection has already cleared the dead
    // reference.
    ASSERT_EQ(static_cast<CWeakRef*>(dead.object)->target, nullptr);

    // An item that is no weak reference makes the answer undefined even after a live one, as in
    // {live, 5}, but only if the run reaches it: {0, 2} stops before the 5 and gives true. A run
    // with no items, from offset 1 in a one-item array or with count 0, is undefined too, not
    // false.
    const struct {
        std::vector<RValue> items;
        std::vector<double> range;
        uint32_t kind;
        bool alive;
    } cases[] = {
        {{dead, live}, {}, VALUE_BOOL, true},
        {{dead, dead}, {}, VALUE_BOOL, false},
        {{live, Real(5)}, {}, VALUE_UNDEFINED, false},
        {{live}, {1}, VALUE_UNDEFINED, false},
        {{live, dead}, {1}, VALUE_BOOL, false},
        {{dead, live, Real(5)}, {0, 2}, VALUE_BOOL, true},
        // A negative offset shortens the run from the front: only the first item is looked at.
        {{dead, live}, {-1, 2}, VALUE_BOOL, false},
        {{live, dead}, {0, 0}, VALUE_UNDEFINED, false},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args{Array(c.items)};
        for (double n : c.range) args.push_back(Real(n));
        const RValue& answer = Call("weak_ref_any_alive", args);
        EXPECT_EQ(Value_Kind(&answer), c.kind) << c.items.size() << " items";
        // For undefined answers the alive column is only a filler and is not compared.
        if (Value_Kind(&answer) == VALUE_BOOL) {
            EXPECT_EQ(answer.real != 0.0, c.alive) << c.items.size() << " items";
        }
    }
}

TEST_F(MethodBuiltins, WeakReferenceBuiltinsRefuseBadArguments) {
    // An object value with a null pointer passes a check of the kind alone, so it is tried
    // separately from the real number.
    RValue null;
    null.object = nullptr;
    null.flags = 0;
    null.kind = VALUE_OBJECT;
    RValue empty = ArrayValue(new RefDynamicArrayOfRValue());
    g_GlobalObject->AddValue("empty", &empty, 0);
    // The number of arguments is judged before their contents: the same empty array gives the
    // count message when four arguments are passed and the invalid array message when it is alone.
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"weak_ref_create", {}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {Real(1), Real(2)}, "incorrect number of arguments to weak_ref_create"},
        {"weak_ref_create", {Real(1)}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_create", {null}, "invalid argument passed to weak_ref_create"},
        {"weak_ref_alive", {}, "incorrect number of arguments to weak_ref_alive"},
        {"weak_ref_any_alive", {}, "incorrect number of arguments to weak_ref_any_alive"},
        {"weak_ref_any_alive", {empty, Real(0), Real(0), Real(0)}, "incorrect number of arguments to weak_ref_any_alive"},
        {"weak_ref_any_alive", {Real(1)}, "first argument to weak_ref_any_alive is not an array"},
        {"weak_ref_any_alive", {empty}, "array passed to weak_ref_any_alive is invalid"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the lines of earlier cases out of the comparison.
        ReportCapture capture;
        const RValue& answer = Call(c.name, c.args);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + c.report + "\n"});
        EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.report;
    }
}

}  // namespace
