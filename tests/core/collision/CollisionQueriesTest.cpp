/*
 * Checks the movement helpers and collision queries of instances against walls at known places.
 * SetUp loads one mover and three solid walls and parks the walls far to the right; each test then
 * brings in the ones it needs with PutWall. All boxes start as 16 by 16, so the expected positions
 * follow from simple sums of edges. The queries also fill the collision tree, which the last test
 * follows from one game into the next.
 */
#include "core/GameWorld.h"

#include "core/collision/CollisionQueries.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A room with a mover (object 0) and three solid walls (object 1), all 16 x 16 boxes; the walls
// start far away and each test puts them where it needs them.
class CollisionQueriesTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16)}));
        datafile::ObjectDef mover = world::ObjectOf("mover");
        mover.sprite = 0;
        datafile::ObjectDef wall = world::ObjectOf("wall");
        wall.sprite = 0;
        wall.solid = true;
        datafile::RoomDef room = world::RoomOf({0, 1, 1, 1});
        // Starts at 1 to leave the mover alone, which puts the walls at x 5100, 5200 and 5300.
        for (size_t i = 1; i < room.instances.size(); ++i) room.instances[i].x = 5000 + 100 * int32_t(i);
        ASSERT_TRUE(Load({mover, wall}, {room}));
        Start();
        mover_ = Run_Room->activeList.head;
        // Appends to walls_, so the vector must be empty when SetUp runs. The list holds the
        // instances in the order the room placed them, the mover first.
        for (CInstance* wall = mover_->roomLink.next; wall; wall = wall->roomLink.next) walls_.push_back(wall);
    }
    void TearDown() override {
        GameWorld::TearDown();
        Sprite_Free();
    }
    // A wall stretched to cover the box (x, y) .. (x + w, y + h).
    void PutWall(int n, float x, float y, float w, float h) {
        // Scaling is relative to the 16 pixel box: a width of 300 needs a scale of 18.75.
        walls_[size_t(n)]->SetPosition(x, y);
        walls_[size_t(n)]->SetImageXScale(w / 16);
        walls_[size_t(n)]->SetImageYScale(h / 16);
    }

    CInstance* mover_ = nullptr;
    std::vector<CInstance*> walls_;
    std::vector<uint8_t> spriteBytes_;
};

TEST_F(CollisionQueriesTest, MoveContactStepsUpToTheWallOrAThousandPixels) {
    struct Case {
        const char* name;
        float distance;
        bool wall;
        float expectedX;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A distance of 0 or less means up to 1000 steps. With the wall at 100 the mover stops at 84,
    // where its right side, 84 + 16, touches it.
    const Case cases[] = {
        {"no distance, nothing in the way", 0, false, 1000},
        {"a negative distance, nothing in the way", -7, false, 1000},
        {"a distance rounds", 10.6f, false, 11},
        {"up to the wall", 0, true, 84},
        {"a NaN distance takes no step", nan, false, 0},
        {"a distance past the integers takes no step", 1e30f, false, 0},
    };
    for (const Case& c : cases) {
        mover_->SetPosition(0, 0);
        // An unwanted wall is parked at 5000, out of reach even after 1000 steps.
        PutWall(0, c.wall ? 100 : 5000, 0, 16, 16);
        mover_->MoveContact(0, c.distance, false);
        EXPECT_EQ(mover_->x, c.expectedX) << c.name;
        EXPECT_EQ(mover_->y, 0) << c.name;
    }
}

TEST_F(CollisionQueriesTest, MoveOutsideLeavesAFreeInstanceAndStepsOutOfAWall) {
    mover_->SetPosition(0, 0);
    mover_->MoveOutside(0, 100, true);
    EXPECT_EQ(mover_->x, 0) << "free where it stands";
    PutWall(0, 10, 0, 16, 16);
    // The mover steps left from 0. At -5 its right side is at 11, still inside the wall at 10; at
    // -6 it only touches, so it stops there.
    mover_->MoveOutside(180, 100, true);
    EXPECT_EQ(mover_->x, -6) << "one step past the overlap";
    mover_->SetPosition(0, 0);
    mover_->MoveOutside(180, 3, true);
    // At -3 the mover still overlaps the wall, its right side being at 13, but the three steps
    // allowed are used up.
    EXPECT_EQ(mover_->x, -3) << "the distance runs out first";
}

TEST_F(CollisionQueriesTest, SimpleBounceFlipsTheSpeedsThatHitAWall) {
    struct Case {
        const char* name;
        bool floor;
        float hspeed, vspeed;
    };
    const Case cases[] = {
        {"a wall on the right flips hspeed only", false, -4, 2},
        {"an inside corner flips both", true, -4, -2},
    };
    for (const Case& c : cases) {
        mover_->SetPosition(0, 0);
        // The mover's right side is at 16 and a step of 4 takes it to 20, past the wall at 18. The
        // floor is at 17, and a step of 2 takes the lower side from 16 to 18.
        PutWall(0, 18, -100, 16, 300);
        PutWall(1, c.floor ? -100 : 5000, 17, 300, 16);
        mover_->SetHSpeed(4);
        mover_->SetVSpeed(2);
        mover_->MoveBounce(false, false);
        EXPECT_EQ(mover_->GetHSpeed(), c.hspeed) << c.name;
        EXPECT_EQ(mover_->GetVSpeed(), c.vspeed) << c.name;
    }
}

TEST_F(CollisionQueriesTest, NotMeWithTheCallersOwnIdFindsNothing) {
    mover_->SetPosition(0, 0);
    // The mover is named in three ways: by its id, as one of all, and by its object's index, 0.
    for (const int32_t target : {mover_->id, int32_t(INSTANCE_TARGET_ALL), int32_t(0)}) {
        EXPECT_EQ(Command_CollisionRectangle(mover_, 0, 0, 8, 8, target, false, false, nullptr), mover_) << target;
        // The flag that is now true leaves the caller out. The walls are far away, so nothing else
        // can be found in the rectangle.
        EXPECT_EQ(Command_CollisionRectangle(mover_, 0, 0, 8, 8, target, false, true, nullptr), nullptr) << target;
    }
    EXPECT_EQ(Command_CollisionRectangle(mover_, 8, 8, 0, 0, mover_->id, false, false, nullptr), mover_)
        << "corners in either order";
}

TEST_F(CollisionQueriesTest, PlaceMeetingLeavesPositionAndBoxExactlyAsTheyWere) {
    // These fractions are exact in binary, so the equality checks below would catch the smallest
    // rounding left by moving the instance and putting it back.
    mover_->SetPosition(0.25f, 0.5f);
    mover_->SetImageXScale(1.5f);
    PutWall(0, 30, 0, 16, 16);
    // The box is brought up to date before it is copied; the checks below then also expect that
    // the dirty flag is still clear.
    mover_->UpdateBoundingBox(true);
    const float box[4] = {mover_->bboxLeft, mover_->bboxTop, mover_->bboxRight, mover_->bboxBottom};
    struct Case {
        const char* name;
        int32_t target;
        float x;
        bool meets;
    };
    // At scale 1.5 the mover is 24 wide. Placed at 20 it covers 20 to 44 and meets the wall at 30,
    // while at -100 it ends at -76. The other wall is still at 5200.
    const Case cases[] = {
        {"the wall's object", 1, 20, true},
        {"all", INSTANCE_TARGET_ALL, 20, true},
        {"the wall's id", walls_[0]->id, 20, true},
        {"another wall's id", walls_[1]->id, 20, false},
        {"a free place", 1, -100, false},
        {"an object without instances", 7, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mover_->PlaceMeeting(c.x, 0, c.target), c.meets) << c.name;
        EXPECT_EQ(mover_->x, 0.25f) << c.name;
        EXPECT_EQ(mover_->y, 0.5f) << c.name;
        EXPECT_EQ(mover_->bboxLeft, box[0]) << c.name;
        EXPECT_EQ(mover_->bboxTop, box[1]) << c.name;
        EXPECT_EQ(mover_->bboxRight, box[2]) << c.name;
        EXPECT_EQ(mover_->bboxBottom, box[3]) << c.name;
        EXPECT_FALSE(mover_->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) << c.name;
    }
    EXPECT_FALSE(mover_->PlaceFree(20, 0));
    EXPECT_TRUE(mover_->PlaceFree(-100, 0));
    EXPECT_TRUE(mover_->PlaceEmpty(-100, 0, INSTANCE_TARGET_ALL));
}

TEST_F(CollisionQueriesTest, LinesFindTheInstancesTheyCrossThroughTheTree) {
    PutWall(0, 100, 100, 16, 16);
    PutWall(1, 200, 0, 16, 16);
    // Takes the mover out of the way of every line below, so that only walls can answer.
    mover_->SetPosition(-300, -300);
    std::vector<CInstance*> found;
    // Enough objects' instances in the tree: a query on all puts every one in.
    EXPECT_EQ(Command_CollisionLine(nullptr, 0, 0, 300, 300, INSTANCE_TARGET_ALL, false, false, nullptr), walls_[0]);
    EXPECT_EQ(Command_CollisionLine(nullptr, 300, 300, 0, 0, 1, false, false, nullptr), walls_[0]) << "reversed";
    // Wall 1 covers 200 to 216 across and 0 to 16 down, so the lines at y 8 and at x 208 cross it.
    // The line at y 50 passes below it and above wall 0, which starts at 100.
    EXPECT_EQ(Command_CollisionLine(nullptr, 0, 8, 300, 8, 1, false, false, nullptr), walls_[1]) << "level";
    EXPECT_EQ(Command_CollisionLine(nullptr, 208, -50, 208, 50, 1, false, false, nullptr), walls_[1]) << "upright";
    EXPECT_EQ(Command_CollisionLine(nullptr, 0, 50, 300, 50, 1, false, false, nullptr), nullptr) << "between";
}

TEST_F(CollisionQueriesTest, AQueryOnAllInOneGameLeavesTheNextGamesTreeToBeFilledAgain) {
    EXPECT_TRUE(walls_[0]->PlaceEmpty(-500, -500, INSTANCE_TARGET_ALL)) << "every instance enters the tree";
    // The next game: its objects are new, and none of them has taken part in the tree.
    GameWorld::TearDown();
    Sprite_Free();
    // SetUp appends to the vector, so without this walls_[0] would still point to an instance of
    // the game that is gone.
    walls_.clear();
    SetUp();
    mover_->SetPosition(300, 300);
    // If the new game's objects were taken to be in the tree already, the query would not put the
    // mover in and the place would wrongly seem empty.
    EXPECT_FALSE(walls_[0]->PlaceEmpty(300, 300, INSTANCE_TARGET_ALL)) << "the mover is met where it moved to";
}

}  // namespace
