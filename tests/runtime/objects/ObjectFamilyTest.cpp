#include "runtime/ObjectTestSupport.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GCDeferredList.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/WeakRef.h"

#include <cmath>

namespace {

using WeakReferences = ObjectTest;

// Stands in for the property module: an accessor object that remembers its getter.
PropertyAccessor s_lastGetter;
// Each call overwrites s_lastGetter, so a test must use the getter before another property is
// created through here. The new object is put in the global container, since this free function
// has no fixture to keep it.
TVObjectBase* RecordingCreateProperty(TVObjectBase* /*owner*/, PropertyAccessor getter, PropertyAccessor /*setter*/) {
    s_lastGetter = getter;
    TVObjectBase* property = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
    GC_AddToGlobalContainer(property);
    return property;
}

TEST_F(WeakReferences, TargetIsClearedWhenTheTargetIsFreed) {
    TVObjectBase* target = NewStruct();
    CWeakRef* weak = Make<CWeakRef>();
    // A weak link has two halves: SetTarget stores the pointer, and AddWeakReferrer enters the
    // reference in the target's list. The target needs that entry to find and clear the pointer
    // when it goes away.
    weak->SetTarget(target);
    target->AddWeakReferrer(weak);
    EXPECT_STREQ(weak->className, "WeakRef");
    EXPECT_EQ(weak->objectKind, OBJECT_KIND_WEAKREF);
    EXPECT_EQ(weak->prototype, g_SharedPrototypes.object);

    target->PreFree();
    EXPECT_EQ(weak->target, nullptr);
    EXPECT_EQ(target->weakReferrerCount, 0u);
    EXPECT_EQ(target->weakReferrers, nullptr);
}

TEST_F(WeakReferences, DeletingEitherSideLeavesNoDanglingPointer) {
    TVObjectBase* target = NewStruct();
    CWeakRef* first = Make<CWeakRef>();
    CWeakRef* second = Make<CWeakRef>();
    for (CWeakRef* weak : {first, second}) {
        weak->SetTarget(target);
        target->AddWeakReferrer(weak);
    }
    // Forget comes before delete so that the fixture is not left with a pointer to a freed object.
    Forget(first);
    delete first;
    ASSERT_EQ(target->weakReferrerCount, 1u);
    // The list closes up after a removal: second moves from index 1 to index 0.
    EXPECT_EQ(target->weakReferrers[0], second);

    // A target deleted without the pre-free step still lets its weak references go.
    Forget(target);
    delete target;
    EXPECT_EQ(second->target, nullptr);
}

TEST_F(WeakReferences, RetargetingLeavesTheOldTargetsList) {
    TVObjectBase* before = NewStruct();
    TVObjectBase* after = NewStruct();
    CWeakRef* weak = Make<CWeakRef>();
    weak->SetTarget(before);
    before->AddWeakReferrer(weak);
    // SetTarget takes the reference off the old target's list by itself, but does not enter it in
    // the new one. AddWeakReferrer is not called for after, so PreFree below has to clear the
    // target of a reference that nobody lists.
    weak->SetTarget(after);
    EXPECT_EQ(before->weakReferrerCount, 0u);
    // Freeing reads only the count, so an emptied list must be gone.
    EXPECT_EQ(before->weakReferrers, nullptr);
    EXPECT_EQ(weak->target, after);

    weak->PreFree();
    EXPECT_EQ(weak->target, nullptr);
}

TEST_F(WeakReferences, RefReadsTheTargetUntilItIsGone) {
    const ObjectServices saved = g_ObjectServices;
    g_ObjectServices.createProperty = RecordingCreateProperty;
    CWeakRef* weak = Make<CWeakRef>();
    g_ObjectServices = saved;
    const RValue* ref = weak->FindMemberByName("ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Value_Kind(ref), VALUE_OBJECT);
    EXPECT_EQ(ref->object->objectKind, OBJECT_KIND_PROPERTY);
    EXPECT_EQ(ref->flags, 0u);
    ASSERT_NE(s_lastGetter, nullptr);

    TVObjectBase* target = NewStruct();
    weak->SetTarget(target);
    target->AddWeakReferrer(weak);
    RValue read;
    // The getter is called directly, with the weak reference as self, the way a read of "ref"
    // without an index would reach it.
    s_lastGetter(weak, &read, PROPERTY_NO_INDEX);
    EXPECT_EQ(Value_Kind(&read), VALUE_OBJECT);
    EXPECT_EQ(read.object, target);

    // PreFree has cleared the weak reference's target, so the same getter now answers undefined
    // instead of handing out a dying object.
    target->PreFree();
    s_lastGetter(weak, &read, PROPERTY_NO_INDEX);
    EXPECT_EQ(Value_Kind(&read), VALUE_UNDEFINED);

    // "ref" is a single value, so reading it with index 0 must raise an error. Both flags are
    // globals and are reset afterwards, or later tests would inherit them.
    Error_Suppress = true;
    Error_Happened = false;
    s_lastGetter(weak, &read, 0);
    EXPECT_TRUE(Error_Happened);
    Error_Suppress = false;
    Error_Happened = false;
}

// Only its address is used: the table needs accessors that are not null, and nothing here calls
// them.
void NoAccess(TVObjectBase*, RValue*, int32_t) {}

TEST_F(ObjectTest, NativeClassesShareOnePrototypeBuiltFromTheirTable) {
    const PropertyTableEntry table[] = {{"objects_test_width", NoAccess, nullptr},
                                        {"objects_test_height", NoAccess, NoAccess}};
    TVObjectBase* holder = nullptr;
    TVObjectBase* first = NewStruct();
    TVObjectBase* second = NewStruct();
    // Cleared so that IsExtensible can be true below only if InitWithPrototype sets the flag.
    first->flags = 0;
    const ObjectServices saved = g_ObjectServices;
    g_ObjectServices.createProperty = RecordingCreateProperty;
    first->InitWithPrototype(&holder, "Thing", "[[Thing]]", table, 2);
    g_ObjectServices = saved;
    // The holder is filled by now, so this call only links second to the existing prototype.
    // Building another would leave first and second with different ones.
    second->InitWithPrototype(&holder, "Thing", "[[Thing]]", table, 2);

    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(first->IsExtensible());
    EXPECT_STREQ(first->className, "Thing");
    EXPECT_EQ(first->prototype, holder);
    EXPECT_EQ(second->prototype, holder);
    EXPECT_STREQ(holder->className, "[[Thing]]");
    EXPECT_EQ(holder->prototype, nullptr);
    // The holder is a bare C++ pointer that holds nothing for the collector, so the prototype must
    // also be in the global container.
    EXPECT_NE(GC_GetGlobalContainer()->held.Find(holder), nullptr);
    for (const PropertyTableEntry& entry : table) {
        const RValue* accessor = holder->FindMember(Variable_Find(entry.name));
        ASSERT_NE(accessor, nullptr) << entry.name;
        EXPECT_EQ(Value_Kind(accessor), VALUE_OBJECT);
        EXPECT_EQ(accessor->object->objectKind, OBJECT_KIND_PROPERTY);
    }
}

// Stands in for the property module's read: the getter's result lives in scratch storage.
RValue s_scratch;
RValue* ReadThroughGetter(TVObjectBase* /*self*/, RValue* /*cell*/) {
    Value_InitReal(&s_scratch, 42);
    return &s_scratch;
}

TEST_F(ObjectTest, MemberHoldingANativeAccessorReadsThroughIt) {
    TVObjectBase* object = NewStruct();
    TVObjectBase* property = Keep(TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_PROPERTY, false));
    object->AddObject("objects_test_accessor", property, 0);
    const int id = Variable_Find("objects_test_accessor");
    const ObjectServices saved = g_ObjectServices;
    g_ObjectServices.readProperty = ReadThroughGetter;
    // GetMemberRef notices the property object in the cell and returns what readProperty gives,
    // here the scratch cell with 42. GetOwnMemberRef returns the cell as it is, which keeps the
    // accessor itself reachable.
    RValue* read = object->GetMemberRef(id);
    RValue* own = object->GetOwnMemberRef(id);
    g_ObjectServices = saved;
    EXPECT_EQ(read, &s_scratch);
    EXPECT_EQ(read->real, 42.0);
    EXPECT_EQ(own->object, property);
}

using Instances = ObjectTest;

TEST_F(Instances, ConstructionSetsTheBuiltinState) {
    // The -1 passed here must not reach objectIndex, which has to read 0.
    CInstance* instance = Make<CInstance>(10.0f, 20.0f, 100001, -1, false);
    EXPECT_EQ(instance->objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(instance->objectIndex, 0);
    EXPECT_EQ(instance->instanceFlags, INSTANCE_FLAG_DRAWABLE);
    EXPECT_EQ(instance->xPrevious, 10.0f);
    EXPECT_EQ(instance->yStart, 20.0f);
    EXPECT_EQ(instance->GetGravityDirection(), 270.0f);
    EXPECT_EQ(instance->alarm[11], -1);
    // An instance outside the with-list links to itself. That makes unlinking it again harmless,
    // and Clear must restore the same state.
    EXPECT_EQ(instance->withLink.next, instance);
    EXPECT_GE(instance->gcSlot, 0);
    ASSERT_NE(instance->prototype, nullptr);
    EXPECT_EQ(instance->prototype, g_SharedPrototypes.instance);
    EXPECT_STREQ(instance->prototype->className, "[[Instance]]");
}

TEST_F(Instances, WithListKeepsOrderAndMovesToTheEnd) {
    CInstance* a = Make<CInstance>(0.0f, 0.0f, 100001, 0, false);
    CInstance* b = Make<CInstance>(0.0f, 0.0f, 100002, 0, false);
    CInstance* c = Make<CInstance>(0.0f, 0.0f, 100003, 0, false);
    // The with-list is global, so it is emptied before use to make the count of 3 exact, and again
    // at the end so that no instance of this test stays linked.
    g_WithList.Clear();
    a->AppendToWithList();
    // The result tells whether the instance was already on the list; b was not, but it is appended
    // all the same. The order goes from a to a, b, then a, b, c, and moving a gives b, c, a.
    EXPECT_FALSE(b->MoveToWithListEnd());
    c->AppendToWithList();
    EXPECT_TRUE(a->MoveToWithListEnd());
    std::vector<CInstance*> order;
    // On the list the last link is null, which ends this walk. The self-link is found only on
    // instances that are off the list.
    for (CInstance* i = g_WithList.head; i; i = i->withLink.next) order.push_back(i);
    EXPECT_EQ(order, (std::vector<CInstance*>{b, c, a}));
    EXPECT_EQ(g_WithList.count, 3);
    g_WithList.Clear();
    EXPECT_EQ(a->withLink.list, nullptr);
    EXPECT_EQ(a->withLink.previous, a);
}

TEST_F(Instances, DeletingAnUnlinkedInstanceLeavesTheListsIntact) {
    CInstance* before = Make<CInstance>(0.0f, 0.0f, 100001, 0, false);
    // Made with plain new because Free below deletes it.
    CInstance* gone = new CInstance(0.0f, 0.0f, 100002, 0, false);
    CInstance* after = Make<CInstance>(0.0f, 0.0f, 100003, 0, false);
    g_WithList.Clear();
    for (CInstance* i : {before, gone, after}) i->AppendToWithList();
    gone->AddReal("member", 1, 0);

    // Unlinked when it left the room, and again by each freeing step.
    gone->Unlink();
    gone->PreFree();
    gone->Unlink();
    // Read before Free, as the instance cannot be touched afterwards.
    const int32_t slot = gone->gcSlot;
    gone->Free(false);

    EXPECT_EQ(g_GCSlotTable.entries[slot], nullptr);
    EXPECT_EQ(g_WithList.count, 2);
    EXPECT_EQ(g_WithList.head, before);
    EXPECT_EQ(before->withLink.next, after);
    EXPECT_EQ(after->withLink.previous, before);
    g_WithList.Clear();
}

TEST_F(Instances, SweptSlotIsNotGivenBackTwice) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100001, 0, false);
    TVObjectBase* other = NewStruct();
    // The sweep releases the slot and may hand it out again before the instance is deleted.
    instance->PreFree();
    // The slot number is noted before Release. The new struct then takes over that very slot, so
    // from here on the table entry belongs to reuser.
    const int32_t slot = instance->gcSlot;
    g_GCSlotTable.Release(instance);
    TVObjectBase* reuser = NewStruct();
    ASSERT_EQ(reuser->gcSlot, slot);
    const int32_t live = g_GCSlotTable.liveCount;
    // Freeing must notice that the slot is already gone. Releasing it again would wipe reuser's
    // entry and lower the live count for an object that still exists.
    instance->Free(false);
    EXPECT_EQ(g_GCSlotTable.entries[slot], reuser);
    EXPECT_EQ(g_GCSlotTable.liveCount, live);
    EXPECT_NE(other->gcSlot, -1);
}

// A starting velocity, a vector to add as an angle in degrees and a length, then the velocity and
// polar pair expected after it.
struct MotionCase {
    const char* name;
    float startH, startV;
    float direction, amount;
    float hspeed, vspeed, speed, resultDirection;
};

TEST_F(Instances, AddMotionAddsTheVectorAndRecomputesThePolarPair) {
    // Screen y grows downwards, so the angle is measured with vspeed negated. Starting at (3, 0)
    // and adding 4 at 90 degrees gives (3, -4): the speed is the root of 9 + 16, which is 5, and
    // the direction is 53.13. For (-3, 4) the speed is also 5, and the angle lies in the lower
    // left at 180 + 53.13 = 233.13.
    const MotionCase cases[] = {
        {"right", 0, 0, 0, 3, 3, 0, 3, 0},
        {"up is negative y", 0, 0, 90, 2, 0, -2, 2, 90},
        {"down", 0, 0, 270, 2, 0, 2, 2, 270},
        {"down and left", -3, 4, 0, 0, -3, 4, 5, 233.130102f},
        {"diagonal", 3, 0, 90, 4, 3, -4, 5, 53.130102f},
    };
    CInstance* instance = Make<CInstance>(0.0f, 0.0f, 100001, 0, false);
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        instance->SetHSpeed(c.startH);
        instance->SetVSpeed(c.startV);
        // The setters before this may mark the bounding box too, so the flags are cleared to show
        // that AddMotion does it.
        instance->instanceFlags = 0;
        // The cosine of 90 degrees is not exactly zero in floating point, so a purely vertical
        // push can leave a tiny hspeed. Hence the tolerance in the speed checks.
        instance->AddMotion(c.direction, c.amount);
        // The speeds themselves are not snapped: only the polar pair is.
        EXPECT_NEAR(instance->GetHSpeed(), c.hspeed, 1e-6);
        EXPECT_NEAR(instance->GetVSpeed(), c.vspeed, 1e-6);
        EXPECT_FLOAT_EQ(instance->GetSpeed(), c.speed);
        EXPECT_NEAR(instance->GetDirection(), c.resultDirection, 1e-4);
        EXPECT_TRUE(instance->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    }
}

using Arrays = ObjectTest;

TEST_F(Arrays, MarkQueuesTheObjectsOfItsItems) {
    RefDynamicArrayOfRValue* array = Make<RefDynamicArrayOfRValue>();
    TVObjectBase* element = NewStruct();
    array->items = static_cast<RValue*>(MemoryManager_Alloc(2 * sizeof(RValue), __FILE__, __LINE__, true));
    array->length = 2;
    array->ItemAt(1)->object = element;
    array->ItemAt(1)->kind = VALUE_OBJECT;
    EXPECT_EQ(array->ItemAt(1), &array->items[1]);

    BeginCollection(0, 0, g_GCSlotTable.capacity);
    // The bitmap must cover the whole slot table before Mark runs, since Mark is given the table's
    // capacity as its limit.
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, true);
    EXPECT_TRUE(array->Mark(g_GC.bitmap.words, g_GCSlotTable.capacity));
    EXPECT_TRUE(IsQueued(element));
}

TEST_F(Arrays, ThreadFreeKeepsTheItemsUntilTheMainThreadReleasedThem) {
    RefDynamicArrayOfRValue* array = new RefDynamicArrayOfRValue();
    array->items = static_cast<RValue*>(MemoryManager_Alloc(2 * sizeof(RValue), __FILE__, __LINE__, true));
    array->length = 2;
    Value_InitString(&array->items[0], "kept");
    Value_InitReal(&array->items[1], 2);
    g_GCSlotTable.Release(array);  // as the sweep does

    GCDeferredList deferred;
    // ThreadFree sets the length to 0 but leaves the items block allocated. The string's payload
    // goes on the values list, the array itself goes on the arrays list so the block can be freed
    // with it later, and the real, having nothing to release, just becomes undefined.
    array->ThreadFree(false, &deferred);
    EXPECT_EQ(array->length, 0);
    ASSERT_EQ(deferred.arrays.count, 1);
    EXPECT_EQ(deferred.arrays.items[0], array);
    ASSERT_EQ(deferred.values.count, 1);
    EXPECT_EQ(deferred.values.items[0].str, array->items[0].str);
    EXPECT_STREQ(deferred.values.items[0].str->text, "kept");
    EXPECT_EQ(Value_Kind(&array->items[1]), VALUE_UNDEFINED);

    Value_Free(&deferred.values.items[0]);
    // The length is already 0, so deleting the array does not release the string a second time.
    delete array;
    MemoryManager_Free(deferred.values.items);
    MemoryManager_Free(deferred.arrays.items);
}

using Containers = ObjectTest;

TEST_F(Containers, MarkQueuesEveryHeldObject) {
    GCObjectContainer* container = Make<GCObjectContainer>();
    TVObjectBase* held = NewStruct();
    // The set is keyed by the object's pointer and stores the same pointer as its value.
    container->held.Insert(held, held);
    BeginCollection(0, 0, g_GCSlotTable.capacity);
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, true);
    EXPECT_TRUE(container->Mark(g_GC.bitmap.words, g_GCSlotTable.capacity));
    EXPECT_TRUE(IsQueued(held));
}

TEST_F(Containers, GlobalContainerShrinksWhenItEmptiesOut) {
    GCObjectContainer::ObjectSet& held = GC_GetGlobalContainer()->held;
    // The global container outlives single tests and may already hold objects, so the counts are
    // compared with this start value.
    const int32_t startCount = held.count;
    std::vector<TVObjectBase*> objects;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(NewStruct());
        GC_AddToGlobalContainer(objects.back());
    }
    EXPECT_EQ(held.count, startCount + 40);
    const int32_t grown = held.capacity;
    for (TVObjectBase* object : objects) GC_RemoveFromGlobalContainer(object);
    EXPECT_EQ(held.count, startCount);
    EXPECT_LT(held.capacity, grown);
    // Shrinking stops at the small capacity, however few objects remain. The lookups after it
    // check that moving to a smaller table brings no removed object back.
    EXPECT_GE(held.capacity, OBJECT_SMALL_MAP_CAPACITY);
    for (TVObjectBase* object : objects) EXPECT_EQ(held.Find(object), nullptr);
}

void FakeBuiltin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

TEST_F(ObjectTest, MethodsAndFunctionIdsAreCallable) {
    CScriptRef* method = Make<CScriptRef>(0u, int32_t(VALUE_UNSET));
    EXPECT_EQ(method->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(Value_Kind(&method->boundSelf), VALUE_UNSET);
    EXPECT_EQ(Value_Kind(&method->companion), VALUE_UNSET);

    // Registered into an empty table, so it gets id 0, which the "builtin id" case relies on.
    // Code_Function_FreeAll at the end empties the table again.
    Code_Function_Add("objects_test_builtin", FakeBuiltin, 0);
    TestScripts scripts;
    // Script ids start at 100000: the null takes 100000 as an empty place, the named script takes
    // 100001, and 100002 is past the end.
    scripts.Add(nullptr);
    scripts.Add("objects_test_script");

    RValue methodValue;
    methodValue.object = method;
    methodValue.flags = 0;
    methodValue.kind = VALUE_OBJECT;
    RValue structValue = methodValue;
    structValue.object = NewStruct();
    RValue text;
    // The text "0" would name the builtin if it were converted to a number, so this case shows
    // that strings are not converted.
    Value_InitString(&text, "0");
    const struct {
        const char* name;
        RValue value;
        bool callable;
    } cases[] = {
        {"method", methodValue, true},
        {"struct", structValue, false},
        {"builtin id", RealValue(0), true},
        {"past the builtins", RealValue(Builtin_Count()), false},
        {"existing script", RealValue(100001), true},
        {"empty script slot", RealValue(100000), false},
        {"past the scripts", RealValue(100002), false},
        {"negative", RealValue(-1), false},
        {"string", text, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Value_IsMethodOrFunction(&c.value), c.callable) << c.name;

    Value_Destroy(&text);
    Code_Function_FreeAll();
}

}  // namespace
