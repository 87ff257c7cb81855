/*
 * Checks how properties are defined, read, written and deleted on script objects, and how index
 * names on arrays and arguments objects reach a separate element store instead of the member
 * table. Tests act on an object through the property calls, then look at the stored member or slot
 * directly, so both the answer and the state left behind are checked. Refusals depend on the
 * property's flags and the object's extensible flag, and a strict or throw argument changes how a
 * refusal is told.
 */
#include "runtime/objects/Accessor.h"
#include "runtime/code/Arguments.h"
#include "runtime/objects/JSElements.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class JSProperties : public ObjectTest {
protected:
    // A plain script object with the standard hooks.
    TVObjectBase* NewObject() {
        TVObjectBase* object = NewStruct();
        Object_SetStandardHooks(object);
        return object;
    }

    static RValue Flagged(RValue value, uint32_t flags) {
        value.flags = flags;
        return value;
    }

    // Looks at the object's own members, not its prototype's, and answers nullptr for a name that
    // was not added. A deleted member is still found, with the kind VALUE_UNSET, so a null check
    // alone does not tell whether a property exists.
    static const RValue* Member(TVObjectBase* object, const char* name) {
        return object->FindMember(Variable_FindOrAdd(name));
    }

    static bool Delete(TVObjectBase* object, const char* name, bool strict) {
        // Starts as undefined, so the kind check proves that JS_Delete wrote its answer. The bool
        // is kept in the real payload.
        RValue out = RawValue(VALUE_UNDEFINED, 0);
        JS_Delete(object, &out, name, strict);
        EXPECT_EQ(Value_Kind(&out), VALUE_BOOL);
        return out.real != 0.0;
    }

    // An accessor pair over native methods; either may be null.
    TVObjectBase* NewPair(BuiltinFunction getter, BuiltinFunction setter) {
        TVObjectBase* pair = Keep(TVObjectBase::Allocate(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR_PAIR, true));
        const BuiltinFunction functions[] = {getter, setter};
        // Slot 0 is the getter and slot 1 the setter. A null function leaves its slot unset, which
        // reads as having no such accessor.
        for (int slot = 0; slot < 2; ++slot) {
            if (!functions[slot]) continue;
            pair->slots[slot] = RawValue(VALUE_ACCESSOR, reinterpret_cast<int64_t>(Keep(Method_CreateNative(functions[slot], 0, false))));
        }
        return pair;
    }
};

TEST_F(JSProperties, DefineFollowsTheFlagsOfTheCurrentProperty) {
    // Each row first defines x as 1 with the current flags, then defines it again. Stored flags
    // are plain numbers: 7 is the data flags together, 4 is writable alone. Without configurable,
    // flags cannot be added, but writable still lets the value change: with current flags 4 a new
    // value 2 is stored, while with 0 it is refused and 1 stays. A definition that alters nothing
    // is accepted even on fixed data.
    const struct {
        const char* name;
        uint32_t currentFlags;
        double newValue;
        uint32_t newFlags;
        int answer;
        double stored;
        uint32_t storedFlags;
    } cases[] = {
        {"writable data takes a new value", PROPERTY_DATA_FLAGS, 2, PROPERTY_DATA_FLAGS, JS_DEFINE_DONE, 2, 7},
        {"configurable data takes new flags", PROPERTY_CONFIGURABLE, 1, PROPERTY_DATA_FLAGS, JS_DEFINE_DONE, 1, 7},
        {"fixed data refuses configurable", 0, 1, PROPERTY_CONFIGURABLE, JS_DEFINE_REJECTED, 1, 0},
        {"fixed data refuses enumerable", 0, 1, PROPERTY_ENUMERABLE, JS_DEFINE_REJECTED, 1, 0},
        {"fixed read-only data refuses a new value", 0, 2, 0, JS_DEFINE_REJECTED, 1, 0},
        {"fixed read-only data refuses writable", 0, 1, PROPERTY_WRITABLE, JS_DEFINE_REJECTED, 1, 0},
        {"fixed writable data takes a new value", PROPERTY_WRITABLE, 2, PROPERTY_WRITABLE, JS_DEFINE_DONE, 2, 4},
        {"the same value and flags change nothing", 0, 1, 0, JS_DEFINE_DONE, 1, 0},
    };
    for (const auto& c : cases) {
        TVObjectBase* object = NewObject();
        RValue current = Flagged(RealValue(1), c.currentFlags);
        ASSERT_EQ(JS_DefineOwnProperty(object, "x", &current, false), JS_DEFINE_DONE) << c.name;
        RValue desc = Flagged(RealValue(c.newValue), c.newFlags);
        EXPECT_EQ(JS_DefineOwnProperty(object, "x", &desc, false), c.answer) << c.name;
        const RValue* member = Member(object, "x");
        EXPECT_EQ(member->real, c.stored) << c.name;
        EXPECT_EQ(member->flags, c.storedFlags) << c.name;
    }
}

TEST_F(JSProperties, DefineRejectsOnAFixedObjectAndThrowsWhenAsked) {
    TVObjectBase* object = NewObject();
    object->flags &= ~OBJECT_FLAG_EXTENSIBLE;
    RValue value = Flagged(RealValue(1), PROPERTY_DATA_FLAGS);
    // The last argument turns the same refusal from JS_DEFINE_REJECTED into JS_DEFINE_THROW;
    // neither call leaves a member behind.
    EXPECT_EQ(JS_DefineOwnProperty(object, "x", &value, false), JS_DEFINE_REJECTED);
    EXPECT_EQ(JS_DefineOwnProperty(object, "x", &value, true), JS_DEFINE_THROW);
    EXPECT_EQ(Member(object, "x"), nullptr);
}

TEST_F(JSProperties, ReplacingDataWithAnAccessorKeepsOnlyConfigurableAndEnumerable) {
    TVObjectBase* object = NewObject();
    RValue data = Flagged(RealValue(1), PROPERTY_DATA_FLAGS);
    JS_DefineOwnProperty(object, "x", &data, false);
    // The pair has no functions, yet it still counts as an accessor. Configurable and enumerable
    // come from the old data property; writable is dropped, though both the old flags and the new
    // ones carry it.
    RValue accessor = Flagged(ObjectValue(NewPair(nullptr, nullptr)), PROPERTY_WRITABLE);
    EXPECT_EQ(JS_DefineOwnProperty(object, "x", &accessor, false), JS_DEFINE_DONE);
    EXPECT_TRUE(Accessor_IsPair(Member(object, "x")));
    EXPECT_EQ(Member(object, "x")->flags, PROPERTY_CONFIGURABLE | PROPERTY_ENUMERABLE);

    TVObjectBase* fixed = NewObject();
    RValue fixedData = RealValue(1);
    JS_DefineOwnProperty(fixed, "x", &fixedData, false);
    EXPECT_EQ(JS_DefineOwnProperty(fixed, "x", &accessor, true), JS_DEFINE_THROW);
}

TEST_F(JSProperties, DeleteRemovesOnlyConfigurableMembers) {
    ReportCapture capture;
    TVObjectBase* object = NewObject();
    object->AddReal("plain", 1, 0);
    object->AddReal("loose", 2, PROPERTY_CONFIGURABLE);
    // The local string is released right after it is added, so the member has to hold the text by
    // itself until the delete below.
    RValue text = StringValue("held");
    object->AddValue("text", &text, PROPERTY_DATA_FLAGS);
    Value_Free(&text);

    EXPECT_FALSE(Delete(object, "plain", false));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(Delete(object, "plain", true));
    const std::vector<std::string> strictReport = {
        "ERROR!!! :: Trying to delete a non-configurable variable in a strict mode script.\n"};
    EXPECT_EQ(capture.Lines(), strictReport);
    EXPECT_EQ(Member(object, "plain")->real, 1.0);

    EXPECT_TRUE(Delete(object, "loose", true));
    EXPECT_EQ(Value_Kind(Member(object, "loose")), VALUE_UNSET);
    EXPECT_TRUE(Delete(object, "text", false));
    EXPECT_EQ(Value_Kind(Member(object, "text")), VALUE_UNSET);
    // A name that was not added before counts as deleted, even in strict mode.
    EXPECT_TRUE(Delete(object, "never_there", true));
    EXPECT_FALSE(JS_HasProperty(object, "loose"));
    EXPECT_TRUE(JS_HasProperty(object, "plain"));
}

TEST_F(JSProperties, DeleteOfAnIndexClearsTheElement) {
    TVObjectBase* withSlots = Keep(TVObjectBase::Allocate(2, VALUE_UNSET, OBJECT_KIND_STRUCT, true));
    withSlots->className = "Array";
    Object_SetStandardHooks(withSlots);
    TVObjectBase* store = Keep(JS_NewElementStore(0));
    // Slot 1 of the array object holds the element store, where index names lead. Putting index 2
    // into the empty store makes 3 elements, and the skipped 0 and 1 are filled with undefined.
    withSlots->slots[1] = ObjectValue(store);
    const RValue five = RealValue(5);
    Array_Put(withSlots, &five, "2");
    EXPECT_EQ(store->slotCount, 3u);
    EXPECT_EQ(Value_Kind(&store->slots[0]), VALUE_UNDEFINED);
    EXPECT_EQ(store->slots[2].real, 5.0);
    EXPECT_EQ(store->slots[2].flags, PROPERTY_METHOD_FLAGS);

    EXPECT_TRUE(Delete(withSlots, "2", true));
    EXPECT_EQ(Value_Kind(&store->slots[2]), VALUE_UNDEFINED);
    // Index 3 is past the 3 elements and answers false, unlike an absent name on a plain object.
    EXPECT_FALSE(Delete(withSlots, "3", true));

    // Non-index names are plain members of the array object.
    Array_Put(withSlots, &five, "name");
    EXPECT_EQ(Member(withSlots, "name")->real, 5.0);
    EXPECT_EQ(store->slotCount, 3u);

    RValue out;
    const RValue array2 = ObjectValue(withSlots);
    const RValue index = RealValue(0.9);
    EXPECT_TRUE(JSObject_GetValue(&array2, &index, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED);
    const RValue past = RealValue(40);
    EXPECT_TRUE(JSObject_GetValue(&array2, &past, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED);
}

TEST_F(JSProperties, PutIndexGrowsByHalfAgain) {
    TVObjectBase* store = Keep(JS_NewElementStore(4));
    const RValue one = RealValue(1);
    // Index 4 needs 5 slots, and half again of 4 gives 6. Index 20 needs 21, more than 6 + 3 = 9,
    // so the capacity becomes just what is needed. The count is the index plus one, and the gap is
    // filled with undefined.
    Array_PutIndex(store, 4, &one);
    EXPECT_EQ(store->slotCapacity, 6u);
    EXPECT_EQ(store->slotCount, 5u);
    Array_PutIndex(store, 20, &one);
    EXPECT_EQ(store->slotCapacity, 21u);
    EXPECT_EQ(store->slotCount, 21u);
    EXPECT_EQ(Value_Kind(&store->slots[19]), VALUE_UNDEFINED);
}

// Leaves its argument on self, so a test can see which object the setter ran on.
void SetterStores(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    if (argc == 1) self->AddValue("stored", &args[0], 0);
}
void GetterAnswers(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 99); }

TEST_F(JSProperties, PutWritesThroughAnInheritedSetterAndCanPutFollowsWritable) {
    TVObjectBase* prototype = NewObject();
    TVObjectBase* object = NewObject();
    object->prototype = prototype;
    RValue accessor = Flagged(ObjectValue(NewPair(GetterAnswers, SetterStores)), PROPERTY_CONFIGURABLE);
    JS_DefineOwnProperty(prototype, "size", &accessor, false);
    RValue readOnly = Flagged(RealValue(3), 0);
    JS_DefineOwnProperty(prototype, "fixed", &readOnly, false);

    const RValue seven = RealValue(7);
    EXPECT_TRUE(JS_CanPut(object, "size"));
    // The pair is found on the prototype, but its setter runs with object as self: stored appears
    // on object, and no own size is made that would hide the pair.
    EXPECT_EQ(JS_Put(object, &seven, "size", true), 0);
    EXPECT_EQ(Member(object, "stored")->real, 7.0);
    EXPECT_EQ(Member(object, "size"), nullptr);

    RValue read = RawValue(VALUE_UNSET, 0);
    EXPECT_EQ(JS_GetWithAccessor(object, &read, "size"), 0);
    EXPECT_EQ(read.real, 99.0);

    ReportCapture capture;
    // An inherited read-only property blocks the write as well: no own member is made on object,
    // and passing true as the last argument brings the report.
    EXPECT_FALSE(JS_CanPut(object, "fixed"));
    JS_Put(object, &seven, "fixed", true);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: NoMessage\n"});
    EXPECT_EQ(Member(object, "fixed"), nullptr);

    // A new property gets all three flags; an existing one keeps its own.
    JS_Put(object, &seven, "fresh", false);
    EXPECT_EQ(Member(object, "fresh")->flags, PROPERTY_DATA_FLAGS);
    RValue kept = Flagged(RealValue(1), PROPERTY_WRITABLE);
    JS_DefineOwnProperty(object, "kept", &kept, false);
    JS_Put(object, &seven, "kept", false);
    EXPECT_EQ(Member(object, "kept")->real, 7.0);
    EXPECT_EQ(Member(object, "kept")->flags, PROPERTY_WRITABLE);

    // Without a setter the pair refuses the write; without anything the extensible flag decides.
    TVObjectBase* getterOnly = NewObject();
    RValue noSetter = ObjectValue(NewPair(GetterAnswers, nullptr));
    JS_DefineOwnProperty(getterOnly, "size", &noSetter, false);
    EXPECT_FALSE(JS_CanPut(getterOnly, "size"));
    getterOnly->flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(getterOnly, "other"));
}

TEST_F(JSProperties, ArgumentsHoldTheArgumentsAsElements) {
    // The callee declares a length of 3 and the call passes 2 arguments, so the store has 3 slots
    // while length is 2. Element 2 lies inside the store and reads as undefined.
    CScriptRef* callee = Keep(Method_CreateNative(GetterAnswers, 3, false));
    const RValue args[] = {RealValue(10), RealValue(20)};
    RValue arguments = RawValue(VALUE_UNDEFINED, 0);
    Arguments_Create(&arguments, callee, 2, args, false);
    TVObjectBase* object = Keep(arguments.object);
    TVObjectBase* store = Keep(JS_ElementStore(object));

    EXPECT_STREQ(object->className, "Arguments");
    EXPECT_EQ(store->slotCount, 3u);  // the callee's length
    EXPECT_EQ(Member(object, "length")->real, 2.0);
    EXPECT_EQ(Member(object, "length")->flags, PROPERTY_METHOD_FLAGS);
    EXPECT_EQ(Member(object, "callee")->object, callee);

    RValue read;
    JS_GetProperty(object, &read, "1");
    EXPECT_EQ(read.real, 20.0);
    EXPECT_EQ(read.flags, PROPERTY_DATA_FLAGS);
    JS_GetProperty(object, &read, "2");
    EXPECT_EQ(Value_Kind(&read), VALUE_UNDEFINED);

    const RValue five = RealValue(5);
    JS_Put(object, &five, "0", false);
    EXPECT_EQ(store->slots[0].real, 5.0);
    // Past the store the index becomes a member; the store never grows.
    Arguments_Put(object, &five, "7");
    EXPECT_EQ(store->slotCount, 3u);
    EXPECT_EQ(Member(object, "7")->real, 5.0);

    RValue noCallee = RawValue(VALUE_UNDEFINED, 0);
    // With true as the last argument, no callee member is added.
    Arguments_Create(&noCallee, callee, 0, nullptr, true);
    Keep(noCallee.object);
    Keep(JS_ElementStore(noCallee.object));
    EXPECT_EQ(Member(noCallee.object, "callee"), nullptr);
}

}  // namespace
