/*
 * Checks how TVObjectBase finds, makes and drops members, and how objects pass through the pool.
 * Lookups go from an object's own cells along its prototype chain, and the tests compare cell
 * addresses as well as values to tell which object a cell belongs to. Pool tests return an object,
 * allocate again and expect the same address back, then look for traces of its earlier use. The
 * FreeMembers test plays both sides of a hand-over: it first gathers an object's storage in a
 * GCDeferredList, then releases what was gathered.
 */
#include "runtime/ObjectTestSupport.h"

#include "runtime/gc/GCDeferredList.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectPool.h"
#include "runtime/memory/ValuePool.h"
#include "runtime/code/VariableNames.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using ObjectMembers = ObjectTest;

TEST_F(ObjectMembers, InheritedReadIsThePrototypesOwnCell) {
    TVObjectBase* base = NewStruct();
    TVObjectBase* middle = NewStruct();  // no member map: skipped by the walk
    TVObjectBase* object = NewStruct();
    middle->prototype = base;
    object->prototype = middle;
    RValue* inherited = base->GetOwnMemberRef(100);
    Value_InitReal(inherited, 1.5);

    // GetMemberRef hands out the cell found on the chain, not a copy, so the 2.5 written through
    // it lands in base. Code that means to write to the object itself needs GetOwnMemberRef.
    RValue* read = object->GetMemberRef(100);
    EXPECT_EQ(read, inherited);
    Value_SetReal(read, 2.5);
    EXPECT_EQ(base->FindMember(100)->real, 2.5);
    EXPECT_EQ(object->FindMember(100), nullptr);
    // The own lookup ignores the chain and makes the member here.
    EXPECT_NE(object->GetOwnMemberRef(100), inherited);
}

TEST_F(ObjectMembers, MissingMemberIsMadeInTheObjectWithTheDefaultKind) {
    TVObjectBase* base = NewStruct();
    TVObjectBase* object = NewStruct(VALUE_UNDEFINED);
    object->prototype = base;
    base->GetOwnMemberRef(1);  // gives the prototype a map without the wanted id

    EXPECT_EQ(object->FindMember(7), nullptr);
    // The walk finds id 7 nowhere, so the cell is added to the object the call was made on, with
    // that object's VALUE_UNDEFINED default and zero flags. FindMember creates nothing, which is
    // why it gives null before this call and the new cell after it.
    RValue* made = object->GetMemberRef(7);
    EXPECT_EQ(Value_Kind(made), VALUE_UNDEFINED);
    EXPECT_EQ(made->flags, 0u);
    EXPECT_EQ(object->FindMember(7), made);
    EXPECT_EQ(base->FindMember(7), nullptr);
    EXPECT_EQ(object->GetMemberRef(7), made);
}

TEST_F(ObjectMembers, MembersBeyondTheSlotsGoToTheMap) {
    TVObjectBase* object = Keep(TVObjectBase::Allocate(4, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true));
    // Four slots cover ids 0 to 3, so id 3 is the last one answered from the slots array.
    EXPECT_EQ(object->GetOrAddMember(3), &object->slots[3]);
    EXPECT_EQ(Value_Kind(&object->slots[3]), VALUE_UNDEFINED);
    RValue* far = object->GetOrAddMember(VARIABLE_ID_BASE + 3);
    EXPECT_EQ(object->FindMember(VARIABLE_ID_BASE + 3), far);
}

TEST_F(ObjectMembers, LookupsByName) {
    TVObjectBase* object = NewStruct();
    // Asking for an unknown name must not register it: Variable_Find still answers -1 afterwards.
    EXPECT_EQ(object->FindMemberByName("objects_test_never_named"), nullptr);
    EXPECT_EQ(Variable_Find("objects_test_never_named"), -1);
    EXPECT_FALSE(object->HasMemberByName("objects_test_never_named"));

    // Once the name has an id, FindMemberByName adds a missing cell instead of returning null.
    // HasMemberByName is therefore asked twice: while there is no cell, and again when there is
    // one that is still unset.
    const int id = Variable_FindOrAdd("objects_test_named");
    EXPECT_FALSE(object->HasMemberByName("objects_test_named"));
    RValue* member = object->FindMemberByName("objects_test_named");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(object->FindMember(id), member);
    // Made with the default kind, unset: not yet a member as far as scripts can tell.
    EXPECT_FALSE(object->HasMemberByName("objects_test_named"));
    Value_InitReal(member, 1);
    EXPECT_TRUE(object->HasMemberByName("objects_test_named"));
    EXPECT_EQ(object->GetOrAddMemberByName("objects_test_named"), member);
}

// One setter call for member "m": add performs it with flags 5, kind is what the cell must end up
// as, and holds checks the payload.
struct SetterCase {
    const char* name;
    std::function<void(TVObjectBase*)> add;
    uint32_t kind;
    std::function<bool(const RValue&)> holds;
};

TEST_F(ObjectMembers, NamedSettersStoreTheirValueAndFlags) {
    static int pointee;
    TVObjectBase* target = NewStruct();
    // AddBool looks at the low byte only: 256 is 0x100 with low byte 0 and stores 0.0, while 0x101
    // has low byte 1 and stores 1.0. Bools keep their payload in the real field. The value 1 << 40
    // does not fit in 32 bits, so narrowing on the way would fail the int64 case.
    const SetterCase cases[] = {
        {"int becomes a real", [](TVObjectBase* o) { o->AddInt("m", 7, 5); }, VALUE_REAL,
         [](const RValue& v) { return v.real == 7.0; }},
        {"real", [](TVObjectBase* o) { o->AddReal("m", 0.25, 5); }, VALUE_REAL,
         [](const RValue& v) { return v.real == 0.25; }},
        {"bool takes the low byte", [](TVObjectBase* o) { o->AddBool("m", 256, 5); }, VALUE_BOOL,
         [](const RValue& v) { return v.real == 0.0; }},
        {"bool true", [](TVObjectBase* o) { o->AddBool("m", 0x101, 5); }, VALUE_BOOL,
         [](const RValue& v) { return v.real == 1.0; }},
        {"int64", [](TVObjectBase* o) { o->AddInt64("m", int64_t(1) << 40, 5); }, VALUE_INT64,
         [](const RValue& v) { return v.v64 == int64_t(1) << 40; }},
        {"ptr", [](TVObjectBase* o) { o->AddPtr("m", &pointee, 5); }, VALUE_PTR,
         [](const RValue& v) { return v.ptr == &pointee; }},
        {"string is a copy", [](TVObjectBase* o) { o->AddString("m", "text", 5); }, VALUE_STRING,
         [](const RValue& v) { return std::string(v.str->text) == "text" && v.str->refs == 1; }},
        {"object", [target](TVObjectBase* o) { o->AddObject("m", target, 5); }, VALUE_OBJECT,
         [target](const RValue& v) { return v.object == target; }},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVObjectBase* object = NewStruct();
        object->AddString("m", "replaced", 0);  // the old payload is released first
        c.add(object);
        const RValue* member = object->FindMemberByName("m");
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(Value_Kind(member), c.kind);
        EXPECT_EQ(member->flags, 5u);
        EXPECT_TRUE(c.holds(*member));

        // An object that is not extensible refuses new members. That members stays null shows the
        // refusal comes before a map is allocated.
        TVObjectBase* closed = NewStruct();
        closed->flags &= ~OBJECT_FLAG_EXTENSIBLE;
        c.add(closed);
        EXPECT_EQ(closed->members, nullptr);
    }
}

TEST_F(ObjectMembers, AddValueTakesAReferenceAndSurvivesItsOwnMember) {
    TVObjectBase* object = NewStruct();
    RValue text;
    Value_InitString(&text, "shared");
    object->AddValue("m", &text, 3);
    RValue* member = object->FindMemberByName("m");
    // The member shares the string record instead of copying it: one reference belongs to text and
    // one to the cell. The owner stack must be empty again once AddValue returns.
    EXPECT_EQ(member->str, text.str);
    EXPECT_EQ(text.str->refs, 2);
    EXPECT_EQ(member->flags, 3u);
    EXPECT_EQ(g_GCOwnerStack.count, 0);

    // Copying the member onto itself must not free the record on the way.
    object->AddValue("m", member, 1);
    EXPECT_EQ(member->str, text.str);
    EXPECT_EQ(text.str->refs, 2);
    // This drops the test's own reference. The member's must be enough to keep the text, so a
    // count lost in the self-copy would show here.
    Value_Destroy(&text);
    EXPECT_STREQ(member->str->text, "shared");
}

TEST_F(ObjectMembers, FreeMembersHandsStringsAndArraysToTheDeferredList) {
    TVObjectBase* object = Keep(TVObjectBase::Allocate(2, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true));
    // Slots and map each get one string and one real. Only the strings have a payload to release
    // later, so two values are deferred, while both map cells are handed over whatever they hold.
    Value_InitString(&object->slots[0], "slot text");
    Value_InitReal(&object->slots[1], 4);
    object->AddString("text", "member text", 0);
    object->AddReal("number", 3, 0);
    // Both pointers are taken now because FreeMembers clears the object's own, and the checks and
    // the release below still need them.
    RValue* textCell = object->FindMemberByName("text");
    RValue* slotsBlock = object->slots;

    GCDeferredList deferred;
    object->FreeMembers(false, &deferred);

    EXPECT_EQ(object->members, nullptr);
    EXPECT_EQ(object->slots, nullptr);
    ASSERT_EQ(deferred.values.count, 2);
    // Slots are gathered before the map, so the slot's string comes first.
    EXPECT_EQ(deferred.values.items[0].str, slotsBlock[0].str);
    // The texts are still intact: only the main thread releases them.
    EXPECT_STREQ(deferred.values.items[0].str->text, "slot text");
    EXPECT_STREQ(deferred.values.items[1].str->text, "member text");
    // Both cells of the object are chained at once, the text's cell included.
    ASSERT_EQ(deferred.cellCount, 2);
    // Chained cells are linked through their ptr field, so with two cells the head points straight
    // at the tail. The test leaves open which of the two is the text's cell.
    EXPECT_EQ(deferred.cellHead->ptr, deferred.cellTail);
    EXPECT_TRUE(deferred.cellHead == textCell || deferred.cellTail == textCell);
    EXPECT_EQ(Value_Kind(textCell), VALUE_UNDEFINED) << "a stale reference to the cell must not see the text";
    ASSERT_EQ(deferred.blocks.count, 1);
    EXPECT_EQ(deferred.blocks.items[0], slotsBlock);

    // What the main thread does with the hand-over.
    Value_Free(&deferred.values.items[0]);
    Value_Free(&deferred.values.items[1]);
    // The cells go back in one call, given by the two ends and the length of the chain.
    ValuePool_ReleaseChain(deferred.cellHead, deferred.cellTail, deferred.cellCount);
    MemoryManager_Free(slotsBlock);
    MemoryManager_Free(deferred.values.items);
    MemoryManager_Free(deferred.blocks.items);
}

using ObjectPools = ObjectTest;

TEST_F(ObjectPools, SweptStructComesBackClean) {
    // Left out of Keep because the test returns the object to the pool itself; it is kept only
    // after it comes back.
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    TVObjectBase* base = NewStruct();
    object->prototype = base;
    object->className = "Before";
    object->flags |= OBJECT_FLAG_DISPOSED | OBJECT_FLAG_CONSTRUCTOR;
    object->AddReal("m", 1, 0);

    ObjectPool_Return(object, false);
    // A pooled object has no GC slot. Allocating it again must assign one, hence the check for 0
    // or more at the end.
    EXPECT_EQ(object->gcSlot, -1);
    TVObjectBase* again = Keep(TVObjectBase::Allocate(0, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, false));
    ASSERT_EQ(again, object);
    EXPECT_EQ(again->prototype, nullptr);
    EXPECT_EQ(again->className, nullptr);
    EXPECT_EQ(again->flags, OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(again->members, nullptr);
    EXPECT_EQ(again->defaultMemberKind, int32_t(VALUE_UNDEFINED));
    EXPECT_GE(again->gcSlot, 0);
}

TEST_F(ObjectPools, SmallMapIsKeptOnlyWhenAsked) {
    TVObjectBase* small = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    small->AddReal("a", 1, 0);
    TVObjectBase::MemberMap* map = small->members;
    ASSERT_EQ(map->capacity, OBJECT_SMALL_MAP_CAPACITY);
    ObjectPool_Return(small, true);
    TVObjectBase* again = Keep(TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    ASSERT_EQ(again, small);
    EXPECT_EQ(again->members, map);
    // The map's storage is reused but its contents are not: a leftover "a" would turn up as a
    // member of the next object.
    EXPECT_EQ(map->count, 0);
    EXPECT_EQ(again->FindMember(Variable_Find("a")), nullptr);

    // A map that grew past the small capacity is dropped all the same.
    TVObjectBase* large = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (int i = 0; i < 6; ++i) large->AddReal(("m" + std::to_string(i)).c_str(), i, 0);
    // Six members are enough to outgrow the small capacity, so passing true below does not save
    // this map.
    ASSERT_GT(large->members->capacity, OBJECT_SMALL_MAP_CAPACITY);
    ObjectPool_Return(large, true);
    EXPECT_EQ(large->members, nullptr);
    Keep(TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
}

TEST_F(ObjectPools, ReusedObjectGetsSlotsOfTheDefaultKind) {
    // The second allocation differs in slot count and default kind, so a slot left over from the
    // first use would show as a string or as VALUE_UNDEFINED instead of VALUE_UNSET.
    TVObjectBase* object = TVObjectBase::Allocate(2, VALUE_UNDEFINED, OBJECT_KIND_ACCESSOR_PAIR, true);
    Value_InitString(&object->slots[0], "held");
    ObjectPool_Return(object, false);
    TVObjectBase* again = Keep(TVObjectBase::Allocate(3, VALUE_UNSET, OBJECT_KIND_ACCESSOR_PAIR, true));
    ASSERT_EQ(again, object);
    ASSERT_NE(again->slots, nullptr);
    EXPECT_EQ(again->slotCount, 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Value_Kind(&again->slots[i]), VALUE_UNSET);
}

TEST_F(ObjectPools, LocalsAreUnsetMapObjects) {
    TVObjectBase* locals = Keep(TVObjectBase::CreateLocals(5));
    EXPECT_STREQ(locals->className, "Locals");
    // Locals have no slots array, so their members live in the map, and reading a missing one
    // makes it as VALUE_UNSET.
    EXPECT_EQ(locals->slots, nullptr);
    EXPECT_EQ(locals->poolPrevious, nullptr);
    EXPECT_EQ(Value_Kind(locals->GetMemberRef(1)), VALUE_UNSET);
}

}  // namespace
