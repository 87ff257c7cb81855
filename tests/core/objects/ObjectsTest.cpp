/*
 * Loads small sets of object definitions into a test world and checks which handler each object
 * ends up with: its own, an inherited one or, for collisions, one spread to the other object's
 * descendants. Load alone settles inheritance, so the handler checks go straight to the object
 * table, most through a lookup that reduces a handler to its code index. The event lists and
 * collision flags are read only after a separate build call that follows Load.
 */
#include "core/GameWorld.h"

#include "core/objects/Event.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/code/Code.h"

#include <gtest/gtest.h>

namespace {

using datafile::EventDef;
using datafile::ObjectDef;
using world::GameWorld;

// Each event is {type, subtype, code}: {3, 0, 1} is what HandlerCode(object, 3, 0) reports as 1.
// The parent is an index into the vector passed to Load, with -1 for none.
ObjectDef Object(const char* name, int32_t parent, std::vector<EventDef> events = {}) {
    ObjectDef object;
    object.name = name;
    object.parent = parent;
    object.events = std::move(events);
    return object;
}

// Inherited handlers count, as FindEvent finds those too. The result is -1 both for a missing
// event and for one without code; the object itself must exist, since its pointer is used
// directly.
int32_t HandlerCode(int32_t object, int32_t type, int32_t subtype) {
    const CEvent* event = Object_FindByIndex(object)->FindEvent(type, subtype);
    return event && event->code ? event->code->index : -1;
}

using ObjectsTest = GameWorld;

TEST_F(ObjectsTest, ChildrenInheritTheNearestAncestorsHandlers) {
    // 0 parent (Step 1, Create 2) <- 1 child (Step 3) <- 2 grandchild (nothing); 3 a hole.
    std::vector<ObjectDef> objects = {Object("parent", -1, {{3, 0, 1}, {0, 0, 2}}), Object("child", 0, {{3, 0, 3}}),
                                      Object("grandchild", 1), ObjectDef()};
    // The hole keeps index 3 for itself, which puts the internal object at 4.
    objects[3].empty = true;
    ASSERT_TRUE(Load(objects));

    EXPECT_EQ(HandlerCode(1, 3, 0), 3) << "a child keeps its own handler";
    EXPECT_EQ(HandlerCode(2, 3, 0), 3) << "the grandchild takes the child's, not the grandparent's";
    EXPECT_EQ(HandlerCode(2, 0, 0), 2) << "handlers come from further up when nearer ancestors lack them";
    EXPECT_EQ(Object_FindByIndex(2)->FindEvent(3, 0), Object_FindByIndex(1)->FindEvent(3, 0)) << "shared, not copied";
    EXPECT_EQ(Object_FindByIndex(2)->FindOwnEvent(3, 0), nullptr);
    EXPECT_EQ(Object_FindByIndex(2)->FindEvent(3, 0)->objectIndex, 1);
    EXPECT_EQ(Object_FindByIndex(2)->parent, Object_FindByIndex(1));
    EXPECT_TRUE(Object_FindByIndex(2)->InheritsFrom(0));
    EXPECT_FALSE(Object_FindByIndex(0)->InheritsFrom(2));

    EXPECT_FALSE(Object_Exists(3)) << "a record offset of 0 is a hole";
    EXPECT_EQ(ObjectCount, 5) << "the internal object follows the data file's";
    EXPECT_STREQ(Object_GetName(InternalObjectIndex), "__TVInternalObject__4");
    EXPECT_STREQ(Object_GetName(3), "<undefined>");
    EXPECT_EQ(Object_FindByName("grandchild"), 2);
    EXPECT_EQ(Object_FindByName("nobody"), -1);
    EXPECT_EQ(Object_Add(), 5);
    // The add above took 5, so this one takes 6, and the default name ends in that index.
    EXPECT_STREQ(Object_GetName(Object_Add()), "__TVInternalObject__6");
}

TEST_F(ObjectsTest, EventListsHoldEveryObjectThatHandlesTheEventOnce) {
    ASSERT_TRUE(Load({Object("a", -1, {{2, 0, 1}}), Object("b", 0), Object("c", -1), Object("d", 1)}));
    Object_BuildEventLists();
    EXPECT_EQ(Event_ObjectList(2, 0).objects, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_TRUE(Event_ObjectList(3, 0).objects.empty());
}

TEST_F(ObjectsTest, CollisionHandlersServeTheOtherObjectsDescendants) {
    // a (0) collides with b (1); c (2) is b's child, e (4) is c's child; a has its own handler for d (3), b's other child.
    std::vector<ObjectDef> objects = {Object("a", -1, {{4, 1, 1}, {4, 3, 2}}), Object("b", -1), Object("c", 1),
                                      Object("d", 1), Object("e", 2)};
    // A collision event's subtype is the index of the other object, so {4, 1, 1} is code 1 against
    // b.
    ASSERT_TRUE(Load(objects));
    EXPECT_EQ(HandlerCode(0, 4, 2), 1) << "a's handler for b also serves b's child";
    EXPECT_EQ(HandlerCode(0, 4, 4), 1) << "and its grandchild";
    EXPECT_EQ(HandlerCode(0, 4, 3), 2) << "a nearer handler wins";
    // No definition names c or e as a subtype, so their flags can only come from the spread
    // handlers.
    Object_BuildEventLists();
    // Both sides of every handler, spread ones included, take part in collisions.
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(Object_FindByIndex(i)->flags & OBJECT_FLAG_COLLISION_EVENTS) << i;
}

TEST_F(ObjectsTest, OldPhysicsBlocksHaveTheirDefaults) {
    ObjectDef object = Object("body", -1, {{0, 0, 5}});
    object.usesPhysics = true;
    object.physicsPoints = {{1, 2}, {3, 4}};
    ASSERT_TRUE(Load({object}, {}, 7));
    const CObjectClass* loaded = Object_FindByIndex(0);
    EXPECT_FLOAT_EQ(loaded->friction, 0.2f);
    EXPECT_TRUE(loaded->awake);
    ASSERT_EQ(loaded->physicsPoints.size(), 2u);
    EXPECT_FLOAT_EQ(loaded->physicsPoints[1].y, 4);
    EXPECT_EQ(HandlerCode(0, 0, 0), 5) << "the event lists follow the points";
}

TEST_F(ObjectsTest, DeletingAParentLeavesNoHandlerOfItsBehind) {
    ASSERT_TRUE(Load({Object("parent", -1, {{3, 0, 1}}), Object("child", 0)}));
    EXPECT_TRUE(Object_Delete(0));
    // The child held a pointer to the parent's handler and one to the parent itself, so both have
    // to be gone.
    EXPECT_EQ(Object_FindByIndex(1)->FindEvent(3, 0), nullptr);
    EXPECT_EQ(Object_FindByIndex(1)->parent, nullptr);
    EXPECT_TRUE(Object_Delete(0)) << "true also when there is nothing to delete";
}

}  // namespace
