/*
 * Runs the collision pass on small rooms of box instances and checks which events fire, which
 * instances are queued and what the collision tree holds. Each test describes its objects, loads
 * and starts a room, then steps it with Collision_EventPass alone or with a whole Run_Update.
 * Event codes are recorded in calls together with both instances, and actions lets a test make an
 * event do something. The sprites must be loaded before the room starts, since the objects take
 * their boxes from sprite 0.
 */
#include "core/GameWorld.h"

#include "core/collision/CollisionPass.h"
#include "core/collision/CollisionTree.h"
#include "core/frame/FrameLoop.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;

// These are the codes given to the events. They also identify the entries in calls and index
// actions.
enum Code : int { A_HITS_B = 0, B_HITS_A = 1 };

// A room of 16 x 16 box instances, the objects given by the test.
class CollisionPassTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16)}));
    }
    // The instances go before the sprites that give them their boxes.
    void TearDown() override {
        GameWorld::TearDown();
        Sprite_Free();
    }

    // An event is written {4, other object's index, code}, so {4, 1, A_HITS_B} fires on meeting
    // object 1. Sprite 0 is the box loaded in SetUp.
    static ObjectDef Boxed(const char* name, std::vector<EventDef> events = {}, bool solid = false) {
        ObjectDef object = world::ObjectOf(name, std::move(events));
        object.sprite = 0;
        object.solid = solid;
        return object;
    }
    // Starts a room holding one instance of each object at the x given.
    void StartWith(std::vector<ObjectDef> objects, const std::vector<int32_t>& placed, const std::vector<int32_t>& xs) {
        // placed holds object indices. xs may be shorter, even empty, and the remaining instances
        // then stay where RoomOf put them, but it must not be longer, because it indexes the
        // instances.
        RoomDef room = world::RoomOf(placed);
        for (size_t i = 0; i < xs.size(); ++i) room.instances[i].x = xs[i];
        ASSERT_TRUE(Load(std::move(objects), {room}));
        Start();
    }
    CInstance* Nth(int n) {
        // Follows the room's active list with no check for its end, so n must be below the number
        // of instances.
        CInstance* instance = Run_Room->activeList.head;
        while (n-- > 0) instance = instance->roomLink.next;
        return instance;
    }
    int CountOf(int code) const {
        int count = 0;
        for (const world::Call& call : calls) count += call.code == code;
        return count;
    }

    std::vector<uint8_t> spriteBytes_;
};

TEST_F(CollisionPassTest, OnlyObjectsWithCollisionEventsAreQueuedForQueries) {
    // 0 and 1 collide with each other, 2 is a solid wall of an object without events, 3 is plain.
    StartWith({Boxed("a", {{4, 1, A_HITS_B}}), Boxed("b"), Boxed("wall", {}, true), Boxed("plain")}, {0, 1, 2, 3},
              {0, 100, 200, 300});
    // Clears what starting the room queued, so that the links checked below come from the moves
    // alone.
    Collision_EventPass();
    for (int i = 0; i < 4; ++i) Nth(i)->SetPosition(Nth(i)->x + 1, 0);
    EXPECT_EQ(Nth(0)->collisionCheckLink.list, &CollisionCheckList);
    EXPECT_EQ(Nth(1)->collisionCheckLink.list, &CollisionCheckList) << "the other side of a collision event";
    EXPECT_EQ(Nth(2)->collisionCheckLink.list, nullptr) << "solid without events";
    EXPECT_EQ(Nth(2)->collisionUpdateLink.list, &CollisionUpdateList) << "solid without events";
    EXPECT_EQ(Nth(3)->collisionCheckLink.list, nullptr);
    EXPECT_EQ(Nth(3)->collisionUpdateLink.list, nullptr);
    Collision_EventPass();
    EXPECT_EQ(CollisionCheckList.count, 0);
    EXPECT_EQ(CollisionUpdateList.count, 0);
}

TEST_F(CollisionPassTest, StationaryOverlappingInstancesGetBothEventsEveryStep) {
    // The boxes cover 0 to 16 and 8 to 24, so they overlap by 8 and nothing has to move.
    StartWith({Boxed("a", {{4, 1, A_HITS_B}}), Boxed("b", {{4, 0, B_HITS_A}})}, {0, 1}, {0, 8});
    for (int step = 1; step <= 3; ++step) {
        Collision_EventPass();
        // calls adds up over the loop, so a count equal to step means exactly one event in each
        // pass.
        EXPECT_EQ(CountOf(A_HITS_B), step);
        EXPECT_EQ(CountOf(B_HITS_A), step);
    }
    for (const world::Call& call : calls) {
        EXPECT_EQ(call.self, call.code == A_HITS_B ? Nth(0) : Nth(1));
        EXPECT_EQ(call.other, call.code == A_HITS_B ? Nth(1) : Nth(0));
    }
}

TEST_F(CollisionPassTest, ASolidWallPutsTheMoverBackUnlessTheEventMovedIt) {
    // The mover is 16 wide, so at x 6 its right side is at 22, just touching the wall, and at x 9
    // it is at 25, 3 pixels inside.
    StartWith({Boxed("mover", {{4, 1, A_HITS_B}}), Boxed("wall", {}, true)}, {0, 1}, {0, 22});
    CInstance* mover = Nth(0);
    mover->SetHSpeed(3);
    Run_Update();  // x 3
    Run_Update();  // x 6: touching, no overlap
    EXPECT_EQ(CountOf(A_HITS_B), 0);
    Run_Update();  // x 9 overlaps the wall
    EXPECT_EQ(CountOf(A_HITS_B), 1);
    EXPECT_EQ(mover->x, 6);
    EXPECT_EQ(mover->xPrevious, 6);
    // The next update again takes the mover from 6 to 9 and into the wall. The event puts it at
    // -50, it is not put back, and one more speed of 3 gives -47.
    actions[A_HITS_B] = [](TVObjectBase* self) { static_cast<CInstance*>(self)->SetPosition(-50, 0); };
    Run_Update();
    EXPECT_EQ(CountOf(A_HITS_B), 2);
    EXPECT_EQ(mover->x, -47) << "moved by the event, then on by its speed";
}

TEST_F(CollisionPassTest, DestroyingMoreThan250InstancesInOneStepRebuildsTheTree) {
    // The two sides of the limit: 250 destroyed instances keep the tree, 251 replace it.
    for (int destroyed : {250, 251}) {
        std::vector<int32_t> placed(size_t(destroyed) + 1, 0);
        StartWith({Boxed("a", {{4, 0, A_HITS_B}})}, placed, {});
        // Kept only to compare addresses; do not read through it afterwards, as a rebuild replaces
        // that tree.
        const CollisionTree* before = Collision_Tree();
        CInstance* survivor = Run_Room->activeList.tail;
        // Reads the next link after the current instance was destroyed. This works because
        // destroyed instances stay in the list until RemoveDestroyedInstances.
        for (CInstance* instance = Run_Room->activeList.head; instance != survivor; instance = instance->roomLink.next)
            instance->DestroyWithoutEvent();
        Run_Room->RemoveDestroyedInstances(false);
        EXPECT_EQ(Collision_Tree() != before, destroyed > 250) << destroyed;
        std::vector<CInstance*> left;
        // Returning true keeps the search going, so an entry left over from a destroyed instance
        // would be listed beside the survivor.
        Collision_Tree()->Search(Collision_InstanceRect(survivor), [&](CInstance* found) {
            left.push_back(found);
            return true;
        });
        EXPECT_EQ(left, std::vector<CInstance*>{survivor}) << destroyed;
        // Uses the base class's steps so that the sprites stay loaded for the second round.
        GameWorld::TearDown();
        GameWorld::SetUp();
        calls.clear();
    }
}

TEST_F(CollisionPassTest, APersistentInstanceCarriedToTheNextRoomIsInTheTreeOnce) {
    ObjectDef carried = Boxed("carried", {{4, 0, A_HITS_B}});
    carried.persistent = true;
    RoomDef first = world::RoomOf({0}), second = world::RoomOf({});
    second.name = "rm_next";
    ASSERT_TRUE(Load({carried}, {first, second}));
    Start();
    // The second room places no instances of its own, so the head of its list must be the carried
    // one.
    Run_SwitchRoom(1);
    CInstance* instance = Run_Room->activeList.head;
    ASSERT_NE(instance, nullptr);
    instance->SetPosition(40, 40);
    Collision_EventPass();
    int found = 0;
    // Searches the whole area of the tree, so a second entry left at the old position would be
    // counted too.
    Collision_Tree()->Search(Collision_Tree()->RootCover(), [&](CInstance* entry) {
        found += entry == instance;
        return true;
    });
    EXPECT_EQ(found, 1);
}

}  // namespace
