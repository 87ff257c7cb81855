/*
 * Checks how an instance derives speed and direction, follows a path and moves between the room's
 * lists. The setters keep hspeed and vspeed in step with speed and direction; the motion pass
 * applies friction and gravity, then moves the instance by its speed or by a path step. Changes of
 * activation wait in ActivationChangeList until Run_ApplyDeferredChanges runs. The y axis points
 * down and angles run counter-clockwise, so 90 is up and 270 is down.
 */
#include "core/GameWorld.h"

#include "core/instances/MotionPass.h"
#include "core/rooms/DeferredChanges.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "support/MakePath.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// One instance in a running room; paths made by the tests are freed with the world.
class InstanceMotionTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({0})}));
        Start();
        instance_ = Run_Room->activeList.head;
        ASSERT_NE(instance_, nullptr);
        instance_->SetPosition(10, 20);
    }
    void TearDown() override {
        Path_FreeAll();
        GameWorld::TearDown();
    }

    // A straight path from (0, 0) to (100, 0).
    static int32_t Line() { return MakePath({{0, 0, 100}, {100, 0, 100}}, false); }

    CInstance* instance_ = nullptr;
};

TEST_F(InstanceMotionTest, SpeedAndDirectionFollowEachOther) {
    struct Case {
        const char* name;
        std::function<void(CInstance&)> act;
        float hspeed, vspeed, speed, direction;
    };
    // The vector (3, -4) has length 5 and points up and right, so its angle is 53.13. From (10,
    // 20) the point (13, 24) lies (3, 4) away, 5 long, so speed 10 doubles that to (6, 8), at 360
    // - 53.13 = 306.87. Friction of 0.3 exceeds a speed of 0.2 and stops at 0 instead of reversing
    // it.
    const Case cases[] = {
        {"hspeed 3 and vspeed -4", [](CInstance& i) { i.SetHSpeed(3); i.SetVSpeed(-4); }, 3, -4, 5, 53.130102f},
        {"motion back to rest points right", [](CInstance& i) { i.SetVSpeed(2); i.SetVSpeed(0); }, 0, 0, 0, 0},
        {"direction -90 wraps to 270", [](CInstance& i) { i.SetDirection(-90); }, 0, 0, 0, 270},
        {"direction 720 wraps to 0", [](CInstance& i) { i.SetDirection(720); }, 0, 0, 0, 0},
        {"speed 1 upward snaps to whole speeds",
         [](CInstance& i) { i.SetDirection(90); i.SetSpeed(1); }, 0, -1, 1, 90},
        {"friction stops a slow instance without turning it",
         [](CInstance& i) { i.SetHSpeed(0.2f); i.SetFriction(0.3f); i.ApplyFrictionGravity(); }, 0, 0, 0, 0},
        {"friction slows a fast one",
         [](CInstance& i) { i.SetHSpeed(-2); i.SetFriction(0.5f); i.ApplyFrictionGravity(); }, -1.5f, 0, 1.5f, 180},
        {"gravity pulls down from rest",
         [](CInstance& i) { i.SetGravity(0.5f); i.ApplyFrictionGravity(); }, 0, 0.5f, 0.5f, 270},
        {"moving towards a point keeps its direction and takes the speed",
         [](CInstance& i) { i.MoveTowardsPoint(13, 24, 10); }, 6, 8, 10, 306.8699f},
    };
    for (const Case& c : cases) {
        CInstance& i = *instance_;
        // One instance serves the whole table, so the motion a case left behind is cleared first.
        i.SetFriction(0);
        i.SetGravity(0);
        i.SetGravityDirection(270);
        i.SetSpeed(0);
        i.SetDirection(0);
        c.act(*instance_);
        EXPECT_NEAR(instance_->GetHSpeed(), c.hspeed, 1e-6) << c.name;
        EXPECT_NEAR(instance_->GetVSpeed(), c.vspeed, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(instance_->GetSpeed(), c.speed) << c.name;
        EXPECT_NEAR(instance_->GetDirection(), c.direction, 0.0001) << c.name;
    }
    // Snapping makes derived speeds whole: exactly 0 and -1, not their neighbours.
    instance_->SetDirection(90);
    instance_->SetSpeed(3);
    instance_->SetSpeed(1);
    // In float the cosine of 90 degrees is about -4e-8, which the 1e-6 tolerance above would let
    // through, so these compare exactly.
    EXPECT_EQ(instance_->GetHSpeed(), 0.0f);
    EXPECT_EQ(instance_->GetVSpeed(), -1.0f);
}

TEST_F(InstanceMotionTest, SettersDirtyTheBoxOnlyForAChange) {
    struct Case {
        const char* name;
        std::function<void(CInstance&)> act;
        bool dirty;
    };
    const Case cases[] = {
        {"the same position", [](CInstance& i) { i.SetPosition(i.x, i.y); }, false},
        {"a new x", [](CInstance& i) { i.SetPosition(i.x + 1, i.y); }, true},
        {"the same x scale", [](CInstance& i) { i.SetImageXScale(i.imageXScale); }, false},
        {"a new x scale", [](CInstance& i) { i.SetImageXScale(2); }, true},
        {"the same angle", [](CInstance& i) { i.SetImageAngle(i.imageAngle); }, false},
        {"the same mask", [](CInstance& i) { i.SetMaskIndex(i.maskIndex); }, false},
        {"a new mask", [](CInstance& i) { i.SetMaskIndex(3); }, true},
        {"snapping to a grid", [](CInstance& i) { i.MoveSnap(16, 16); }, true},
    };
    // The instance is not reset between cases: the new x turns 10 into 11, which the last case
    // then snaps to 16.
    for (const Case& c : cases) {
        instance_->instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
        c.act(*instance_);
        EXPECT_EQ((instance_->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) != 0, c.dirty) << c.name;
    }
    EXPECT_EQ(instance_->x, 16) << "11 snaps to 16";
    EXPECT_EQ(instance_->y, 16) << "20 snaps to 16";
    // Undoes the scale of 2 from the table before the flag is computed.
    instance_->SetImageXScale(1);
    instance_->UpdateSimpleDrawFlag();
    EXPECT_TRUE(instance_->instanceFlags & INSTANCE_FLAG_SIMPLE_DRAW);
    instance_->imageAlpha = 0.5f;
    // A plain write to the alpha field cannot touch the flag, so it has to be computed again.
    instance_->UpdateSimpleDrawFlag();
    EXPECT_FALSE(instance_->instanceFlags & INSTANCE_FLAG_SIMPLE_DRAW) << "a translucent instance is not simple";
}

TEST_F(InstanceMotionTest, AlarmsOutsideTheTwelveAreIgnored) {
    instance_->SetAlarm(12, 5);
    instance_->SetAlarm(-1, 5);
    // The writes to 12 and -1 must not land in a valid slot. An alarm that is not set reads -1,
    // and so does a slot out of range.
    for (int32_t n = 0; n < INSTANCE_ALARM_COUNT; ++n) EXPECT_EQ(instance_->GetAlarm(n), -1) << n;
    EXPECT_EQ(instance_->GetAlarm(12), -1);
    instance_->SetAlarm(11, 4);
    EXPECT_EQ(instance_->alarm[11], 4);
}

// Each end action at each end of a straight path 100 long, after enough steps to pass the end.
TEST_F(InstanceMotionTest, EndActionsAtBothEnds) {
    struct Case {
        const char* name;
        int32_t action;
        float speed, scale, orientation;
        int steps;
        float position, pathSpeed;
        int32_t pathIndexAfter;  // -2: still the path
        float originX, originY;
    };
    // A speed of 60 on 100 units gives positions 0.6 and 1.2, so the second step passes the end;
    // backwards it goes from 1 to 0.4 and -0.2. With scale 2 the path is 200 long, so 120 is again
    // 0.6 a step. Continuing moves the origin by the whole path, here 200 up: 20 - 200 = -180, or
    // backwards 20 + 200 = 220. Action 7, unlike stop, leaves position 1 from either side.
    const Case cases[] = {
        {"restart at the end", PATH_END_RESTART, 60, 1, 0, 2, 0, 60, -2, 10, 20},
        {"restart at the start", PATH_END_RESTART, -60, 1, 0, 2, 1, -60, -2, 10, 20},
        {"reverse at the end", PATH_END_REVERSE, 60, 1, 0, 2, 1, -60, -2, 10, 20},
        {"reverse at the start", PATH_END_REVERSE, -60, 1, 0, 2, 0, 60, -2, 10, 20},
        {"continue at the end, turned and scaled", PATH_END_CONTINUE, 120, 2, 90, 2, 0, 120, -2, 10, -180},
        {"continue at the start, turned and scaled", PATH_END_CONTINUE, -120, 2, 90, 2, 1, -120, -2, 10, 220},
        {"stop at the end", PATH_END_STOP, 60, 1, 0, 2, 1, 60, -1, 10, 20},
        {"stop at the start", PATH_END_STOP, -60, 1, 0, 2, 0, -60, -1, 10, 20},
        {"another action stops at the end", 7, 60, 1, 0, 2, 1, 60, -1, 10, 20},
        {"another action stops at the end from the start too", 7, -60, 1, 0, 2, 1, -60, -1, 10, 20},
    };
    const int32_t path = Line();
    for (const Case& c : cases) {
        instance_->SetPosition(10, 20);
        instance_->StartPath(path, c.speed, c.scale, c.orientation, true, c.action);
        bool ended = false;
        for (int step = 0; step < c.steps; ++step) ended = instance_->StepPath();
        const InstancePathState& state = *instance_->GetPathState();
        EXPECT_TRUE(ended) << c.name;
        EXPECT_FLOAT_EQ(state.pathPosition, c.position) << c.name;
        EXPECT_EQ(state.pathSpeed, c.pathSpeed) << c.name;
        EXPECT_EQ(state.pathIndex, c.pathIndexAfter == -2 ? path : c.pathIndexAfter) << c.name;
        EXPECT_NEAR(state.pathOriginX, c.originX, 0.001) << c.name;
        EXPECT_NEAR(state.pathOriginY, c.originY, 0.001) << c.name;
        // The instance stands on the path's point at its position, seen from the origin.
        const float along = c.position * 100 * c.scale;
        const float turn = c.orientation * 3.1415927f / 180;
        EXPECT_NEAR(instance_->x, state.pathOriginX + along * std::cos(turn), 0.001) << c.name;
        EXPECT_NEAR(instance_->y, state.pathOriginY - along * std::sin(turn), 0.001) << c.name;
        EXPECT_EQ(instance_->GetSpeed(), 0) << c.name << ": a path leaves no speed for the motion pass";
    }
}

TEST_F(InstanceMotionTest, StartingAPath) {
    const int32_t line = Line();
    instance_->StartPath(line, -5, 1, 0, true, PATH_END_STOP);
    EXPECT_EQ(instance_->GetPathState()->pathPosition, 1) << "a negative speed starts at the end";
    EXPECT_EQ(instance_->x, 10) << "a relative path leaves the instance where it is";
    instance_->StartPath(line, -5, 1, 0, false, PATH_END_STOP);
    EXPECT_EQ(instance_->x, 100) << "an absolute path moves the instance to its last point";
    EXPECT_EQ(instance_->GetPathState()->pathOriginX, 0);
    // Two equal points give a length of 0, so a speed cannot be turned into a share of the path.
    // The failed start also ends the path that was running.
    const int32_t point = MakePath({{5, 5, 100}, {5, 5, 100}}, false);
    instance_->StartPath(point, 5, 1, 0, true, PATH_END_STOP);
    EXPECT_EQ(instance_->GetPathState()->pathIndex, -1) << "a path without length";
    instance_->StartPath(line, 5, -1, 0, true, PATH_END_STOP);
    EXPECT_EQ(instance_->GetPathState()->pathIndex, -1) << "a negative scale";
    instance_->StartPath(99, 5, 1, 0, true, PATH_END_STOP);
    EXPECT_EQ(instance_->GetPathState()->pathIndex, -1) << "a missing path";
    EXPECT_FALSE(instance_->StepPath());
}

TEST_F(InstanceMotionTest, TheMotionPassMovesByTheSpeedAfterFrictionAndGravity) {
    instance_->SetHSpeed(4);
    instance_->SetFriction(1);
    instance_->SetGravity(2);
    Run_MotionPass();
    // Friction comes first: 4 - 1 = 3 across, then gravity adds 2 down, so (10, 20) becomes (13,
    // 22). With gravity first, friction would cut the combined speed and x would move by more than
    // 3.
    EXPECT_EQ(instance_->x, 13);
    EXPECT_EQ(instance_->y, 22);
    const int32_t line = Line();
    // The path is laid from (13, 22), where the first pass left the instance. Half of 100 units
    // gives 13 + 50 = 63; the second step lands exactly on position 1, which already counts as the
    // end.
    instance_->StartPath(line, 50, 1, 0, true, PATH_END_RESTART);
    instance_->SetGravity(0);
    instance_->SetFriction(0);
    Run_MotionPass();
    EXPECT_EQ(instance_->x, 63) << "a path step places the instance; hspeed adds nothing after it";
    EXPECT_EQ(instance_->y, 22);
    Run_MotionPass();
    EXPECT_EQ(instance_->x, 13) << "wrapped to the start";
}

TEST_F(InstanceMotionTest, ActivationChangesAreListedOnceAndApplied) {
    instance_->Deactivate();
    instance_->Deactivate();
    EXPECT_EQ(ActivationChangeList.count, 1);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(instance_->roomLink.list, &Run_Room->deactivatedList);
    instance_->Activate();
    instance_->Activate();
    EXPECT_EQ(ActivationChangeList.count, 1);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(instance_->roomLink.list, &Run_Room->activeList);
    EXPECT_FALSE(instance_->instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST);
    // Both changes come before the lists are touched, and the last one decides.
    instance_->Deactivate();
    instance_->Activate();
    Run_ApplyDeferredChanges();
    EXPECT_EQ(instance_->roomLink.list, &Run_Room->activeList) << "changed back before the lists were";
    // Sets the state without queueing a move; the count of 0 also shows that applying the changes
    // emptied the list.
    instance_->SetDeactivated(true);
    EXPECT_EQ(ActivationChangeList.count, 0) << "the flag alone";
    // The instance is still on the active list, so the flag is made to agree with it before the
    // world is torn down.
    instance_->SetDeactivated(false);
}

}  // namespace
