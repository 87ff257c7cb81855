/*
 * Tests the collision queries and movement functions that scripts call, against a small fixed room
 * of equal boxes. The fixture loads the sprites, objects and room, starts the room and keeps
 * pointers to the caller and the walls, from which the tests take the expected ids. Most tests
 * pass a table of cases to the script functions by name and compare the kind and value of each
 * answer, or the position the caller ends at. Positions are set directly between cases, because
 * the instances live on from one case to the next within a test.
 */
#include "core/BuiltinWorld.h"

#include "core/builtins/CollisionBuiltins.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSHandleTables.h"
#include "functions/BuiltinCalls.h"
#include "functions/GameBuiltins.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Array.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;

// Both the answer of a query that hits nothing and a target argument that matches nothing.
constexpr double kNoOne = -4;

// A 640 x 480 room: the caller (object 0) at (0, 0) and three walls (object 1, solid) at x 100,
// 60 and 200 (in that list order), all 16 x 16 boxes; object 2 has no instances.
class CollisionBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // The same box with its origin in the middle, loaded as sprite 1. Objects start with
        // sprite 0, whose origin is not moved, so a test switches to this one itself.
        datafile::SpriteDef centred = BoxSprite("spr_centred", 16);
        centred.originX = centred.originY = 8;
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16), centred}));
        datafile::ObjectDef caller = world::ObjectOf("caller");
        caller.sprite = 0;
        datafile::ObjectDef wall = world::ObjectOf("wall");
        wall.sprite = 0;
        wall.solid = true;
        // One instance per listed object, in this order. The loop below sets just their x.
        datafile::RoomDef room = world::RoomOf({0, 1, 1, 1});
        const int32_t xs[] = {0, 100, 60, 200};
        for (size_t i = 0; i < room.instances.size(); ++i) room.instances[i].x = xs[i];
        ASSERT_TRUE(Load({caller, wall, world::ObjectOf("lonely")}, {room}));
        Start();
        // The caller was placed first, so it heads the list and the rest are walls in placement
        // order: walls_[0] is at 100, walls_[1] at 60 and walls_[2] at 200.
        self_ = Run_Room->activeList.head;
        for (CInstance* wall = self_->roomLink.next; wall; wall = wall->roomLink.next) walls_.push_back(wall);
    }
    void TearDown() override {
        // The sprites go last, since the instances being torn down use them.
        BuiltinWorld::TearDown();
        Sprite_Free();
    }
    std::vector<int32_t> ArrayIds(const RValue& answer) {
        std::vector<int32_t> ids;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY);
        // A failed expectation does not stop the function, so it returns before it would read an
        // array that is not there.
        if (Value_Kind(&answer) != VALUE_ARRAY) return ids;
        for (int32_t i = 0; i < answer.array->length; ++i) ids.push_back(ReferencedId(answer.array->items[i]));
        return ids;
    }
    int32_t NewList() { return int32_t(Real("ds_list_create", {})); }
    // The builtin called by the caller with real arguments from a table.
    const RValue& CallWith(const char* name, const std::vector<double>& reals) {
        std::vector<RValue> args(reals.size());
        for (size_t i = 0; i < args.size(); ++i) Value_InitReal(&args[i], reals[i]);
        return Call(name, self_, std::move(args));
    }

    CInstance* self_ = nullptr;
    std::vector<CInstance*> walls_;
    std::vector<uint8_t> spriteBytes_;
};

TEST_F(CollisionBuiltinsTest, EveryBuiltinIsRegisteredWithItsCountInTheModulesOrder) {
    // The number is the one recorded at registration and no limit on the calls made here:
    // place_empty has 2, yet a case below passes 3.
    const Registration expected[] = {
        {"move_random", 2},          {"place_free", 2},
        {"place_empty", 2},          {"place_meeting", 3},
        {"place_snapped", 2},        {"move_snap", 2},
        {"move_towards_point", 3},   {"move_contact_solid", 2},
        {"move_contact_all", 2},     {"move_outside_solid", 2},
        {"move_outside_all", 2},     {"move_and_collide", 5},
        {"move_bounce_solid", 1},    {"move_bounce_all", 1},
        {"move_wrap", 3},            {"motion_set", 2},
        {"motion_add", 2},           {"distance_to_point", 2},
        {"distance_to_object", 1},   {"collision_point", 5},
        {"collision_point_list", 7}, {"collision_rectangle", 7},
        {"collision_rectangle_list", 9}, {"collision_circle", 6},
        {"collision_circle_list", 8}, {"collision_ellipse", 7},
        {"collision_ellipse_list", 9}, {"collision_line", 7},
        {"collision_line_list", 9},  {"instance_position", 3},
        {"instance_position_list", 5}, {"instance_place", 3},
        {"instance_place_list", 5},  {"position_empty", 2},
        {"position_meeting", 3},
    };
    ExpectRegisteredOnceInOrder(expected);
    // Works from the function tables instead of the list above, so a function added to a table but
    // left out of the registration order, or placed there twice, fails too.
    for (std::span<const BuiltinFunctionRecord> family : {Game_CollisionBuiltins, Game_MovementBuiltins})
        for (const BuiltinFunctionRecord& record : family)
            EXPECT_EQ(std::count_if(Game_RegistrationOrder.begin(), Game_RegistrationOrder.end(),
                                    [&](const char* name) { return std::string(name) == record.name; }),
                      1)
                << record.name << " is not placed once in the registration order";
}

TEST_F(CollisionBuiltinsTest, QueriesAnswerTheFirstInstanceOrNoOne) {
    const double me = self_->id, wall = walls_[0]->id;
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<double> args;
        double expected;  // an id, or -4
    };
    // For the point query the arguments are x, y, target, precise and not-me. Targets can be an
    // object, an instance id, or -1 for self, -3 for all and -4 for none. For instance_place the
    // caller's box is tried at 95 to 111, which meets the wall at 100 to 116 and misses the one at
    // 60 to 76.
    const std::vector<Case> cases = {
        {"a point on the caller", "collision_point", {4, 4, -3, 0, 0}, me},
        {"not-me with the caller's own id", "collision_point", {4, 4, me, 0, 1}, kNoOne},
        {"not-me with self", "collision_point", {4, 4, -1, 0, 1}, kNoOne},
        {"corners swapped", "collision_rectangle", {116, 16, 100, 0, 1, 0, 0}, wall},
        {"corners in order", "collision_rectangle", {100, 0, 116, 16, 1, 0, 0}, wall},
        {"noone", "collision_rectangle", {100, 0, 116, 16, -4, 0, 0}, kNoOne},
        {"a circle", "collision_circle", {108, 8, 4, 1, 0, 0}, wall},
        {"a line across one wall", "collision_line", {90, 8, 110, 8, 1, 0, 0}, wall},
        {"an object without instances", "collision_rectangle", {0, 0, 640, 480, 2, 0, 0}, kNoOne},
        {"instance_place", "instance_place", {95, 0, 1}, wall},
        {"instance_position", "instance_position", {101, 1, -3}, wall},
    };
    for (const Case& c : cases) {
        const RValue& answer = CallWith(c.builtin, c.args);
        // A miss is a plain number while a hit is a reference to an instance, so the two need
        // different checks.
        if (c.expected == kNoOne) {
            EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << c.name;
            EXPECT_EQ(answer.real, kNoOne) << c.name;
        } else {
            EXPECT_EQ(ReferencedId(answer), int32_t(c.expected)) << c.name;
        }
    }
}

TEST_F(CollisionBuiltinsTest, ListFormsAppendTheirHitsOrderedByTheDistanceToEachOrigin) {
    const int32_t list = NewList();
    // A value already in the list shows that hits are appended behind it and that it is not sorted
    // in with them.
    Call("ds_list_add", {double(list), 7});
    // Walls in list order: 100, 60, 200. From the box's centre (0, 8): 60, 100, 200.
    EXPECT_EQ(Real("collision_rectangle_list", {-640, 0, 640, 16, 1, 0, 0, double(list), 1}, self_), 3)
        << "only the new hits count";
    // An assertion, because the items up to index 3 are read below.
    ASSERT_EQ(DS_GetList(list)->count, 4);
    EXPECT_EQ(DS_GetList(list)->items[0].real, 7) << "the old value stays first";
    const CDS_List* items = DS_GetList(list);
    const int32_t ordered[] = {walls_[1]->id, walls_[0]->id, walls_[2]->id};
    for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(ReferencedId(items->items[i]), ordered[i - 1]) << i;

    const int32_t unordered = NewList();
    // The last argument 0 asks for no ordering. With the caller tried at x 95, the wall at 100 is
    // the one hit.
    EXPECT_EQ(Real("instance_place_list", {95, 0, 1, double(unordered), 0}, self_), 1);
    EXPECT_EQ(ReferencedId(DS_GetList(unordered)->items[0]), walls_[0]->id);

    // Ordered by origins, not boxes: a wall whose box reaches far to the left is still the furthest.
    walls_[2]->SetImageXScale(-20);
    const int32_t second = NewList();
    EXPECT_EQ(Real("collision_rectangle_list", {-640, 0, 640, 16, 1, 0, 0, double(second), 1}, self_), 3);
    const CDS_List* again = DS_GetList(second);
    ASSERT_EQ(again->count, 3);
    // Scaled by -20 the box runs 320 pixels to the left of 200, to about -120, and so covers the
    // centre of the search. Measured to the box this wall would be nearest, but its origin is
    // still 200 away.
    EXPECT_EQ(ReferencedId(again->items[2]), walls_[2]->id);
}

TEST_F(CollisionBuiltinsTest, AListIndexThatNamesNoListIsReportedAndAnswersUndefined) {
    ReportCapture capture;
    // The point (4, 4) lies on the caller and the target is all, so the query has a hit to store.
    // The undefined answer therefore comes from list 999 and not from an empty result.
    const RValue& answer = Call("collision_point_list", {4, 4, -3, 0, 0, 999, 0}, self_);
    EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines().back().find("Data structure with index does not exist."), std::string::npos);
}

TEST_F(CollisionBuiltinsTest, PlaceAndPositionAnswers) {
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<double> args;
        uint32_t kind;
        double expected;
    };
    // The caller's box ends at 16. The point (19, 20) is 3 to the right and 4 below, which gives
    // 5, and the nearest wall begins at 60, which gives 60 - 16 = 44. With no instance to measure
    // to, the distance is 1000000.
    const std::vector<Case> cases = {
        {"place_meeting with noone", "place_meeting", {95, 0, -4}, VALUE_REAL, 0},
        {"place_meeting with self", "place_meeting", {0, 0, -1}, VALUE_REAL, 0},
        {"place_meeting with the walls", "place_meeting", {95, 0, 1}, VALUE_REAL, 1},
        {"place_empty with two arguments tests all", "place_empty", {95, 0}, VALUE_REAL, 0},
        {"place_empty with an object elsewhere", "place_empty", {95, 0, 2}, VALUE_REAL, 1},
        {"place_free against a solid", "place_free", {95, 0}, VALUE_REAL, 0},
        {"place_free in the open", "place_free", {300, 300}, VALUE_REAL, 1},
        {"position_meeting is a bool", "position_meeting", {101, 1, 1}, VALUE_BOOL, 1},
        {"position_meeting where nothing is", "position_meeting", {300, 300, 1}, VALUE_BOOL, 0},
        {"position_empty", "position_empty", {300, 300}, VALUE_REAL, 1},
        {"distance_to_point inside the box", "distance_to_point", {8, 8}, VALUE_REAL, 0},
        {"distance_to_point to the right", "distance_to_point", {19, 20}, VALUE_REAL, 5},
        {"distance_to_object", "distance_to_object", {1}, VALUE_REAL, 44},
        {"distance_to_object without instances", "distance_to_object", {2}, VALUE_REAL, 1000000},
    };
    for (const Case& c : cases) {
        const RValue& answer = CallWith(c.builtin, c.args);
        EXPECT_EQ(Value_Kind(&answer), c.kind) << c.name;
        // A bool keeps its 0 or 1 in the same member as a real, so one comparison serves both
        // kinds.
        EXPECT_EQ(answer.real, c.expected) << c.name;
    }
}

TEST_F(CollisionBuiltinsTest, MoveAndCollide) {
    struct Case {
        const char* name;
        std::vector<double> args;
        float startX, startY;
        std::vector<int> hitWalls;
        float endX, endY;
    };
    // The arguments are the motion in x and y, the target, the number of steps, two values left at
    // 0, and the most it may move in x and y, where -1 sets no limit. The last case asks for (30,
    // 30) with an x limit of 0 and ends at (0, 30).
    const std::vector<Case> cases = {
        {"no motion", {0, 0, 1}, 0, 0, {}, 0, 0},
        {"already overlapping the target", {10, 0, 1}, 95, 0, {}, 95, 0},
        {"noone", {10, 0, -4}, 0, 0, {}, 0, 0},
        {"no obstacle", {0, 40, 1, 4}, 0, 0, {}, 0, 40},
        {"max x move 0 keeps x", {30, 30, 1, 4, 0, 0, 0, -1}, 0, 0, {}, 0, 30},
    };
    for (const Case& c : cases) {
        // Each case starts from its own position, since the one before may have moved the caller.
        self_->SetPosition(c.startX, c.startY);
        const RValue& answer = CallWith("move_and_collide", c.args);
        EXPECT_TRUE(ArrayIds(answer).empty()) << c.name;
        EXPECT_EQ(self_->x, c.endX) << c.name;
        EXPECT_EQ(self_->y, c.endY) << c.name;
    }
    // Four equal steps: each is free, so the path is watched through a wall that records nothing.
    self_->SetPosition(0, 100);
    // Starts at y 100, below the walls, so four steps of 10 add up to the full 40.
    Call("move_and_collide", {40, 0, 1, 4}, self_);
    EXPECT_EQ(self_->x, 40);
    EXPECT_EQ(self_->xPrevious, 0) << "moves by SetPosition only";

    // Head-on into a tall wall: every slide keeps a forward part, so the mover stops at the wall.
    walls_[1]->SetImageYScale(40);
    // Scaled by 40 the wall is 640 high and spans y -300 to 340, so sliding up or down during a
    // motion of 100 cannot get round it.
    walls_[1]->SetPosition(60, -300);
    self_->SetPosition(0, 0);
    const RValue& answer = Call("move_and_collide", {100, 0, 1}, self_);
    EXPECT_EQ(ArrayIds(answer), std::vector<int32_t>{walls_[1]->id}) << "listed once";
    // The right edge x + 16 may not pass 60, so the caller ends above 30 and at 44 at most: it
    // came close to the wall without entering it.
    EXPECT_LE(self_->x + 16, 60);
    EXPECT_GT(self_->x, 30);
}

TEST_F(CollisionBuiltinsTest, SnapWrapRandomAndContact) {
    // A small error is accepted: 32.0005 counts as a multiple of 16, while 33 is a whole pixel
    // off.
    self_->SetPosition(32.0005f, 48);
    EXPECT_EQ(Real("place_snapped", {16, 16}, self_), 1);
    self_->SetPosition(33, 48);
    EXPECT_EQ(Real("place_snapped", {16, 16}, self_), 0);
    EXPECT_EQ(Real("place_snapped", {0, 16}, self_), 1) << "a snap of 0 leaves its axis";

    self_->SetPosition(-1, 5);
    // Wraps in x but not in y, with a margin of 0: -1 lies outside, and adding the width of 640
    // gives 639.
    Call("move_wrap", {1, 0, 0}, self_);
    EXPECT_EQ(self_->x, 639);
    EXPECT_EQ(self_->y, 5);

    // A box centred on its origin in a room exactly its width: the only place is against the left
    // edge, with the origin 8 pixels in.
    Run_Room->width = 16;
    Run_Room->height = 16;
    for (CInstance* wall : walls_) wall->SetPosition(5000, 5000);
    // With the origin at 8 the box covers 0 to 16 when x is 8, so the random choice has a single
    // outcome in each direction and can be tested exactly.
    self_->SetSpriteIndex(1);
    self_->SetPosition(300, 300);
    Call("move_random", {0, 0}, self_);
    EXPECT_EQ(self_->x, 8);
    EXPECT_EQ(self_->y, 8);

    // Nothing solid in the way: up to 1000 steps.
    Run_Room->width = 640;
    self_->SetSpriteIndex(0);
    self_->SetPosition(0, 0);
    // Direction 0 is to the right, and a distance of 0 stands for the limit of 1000. The walls
    // were moved to 5000, out of reach, and the end position beyond the room's width of 640 shows
    // that the room's edge does not stop the move.
    Call("move_contact_solid", {0, 0}, self_);
    EXPECT_EQ(self_->x, 1000);
}

TEST_F(CollisionBuiltinsTest, ACallerThatIsNoInstanceIsReportedByThePlacementBuiltins) {
    // Without a calling instance the answers are those of an open place: no meeting, free and
    // empty. Each call also reports.
    ReportCapture capture;
    EXPECT_EQ(Real("place_meeting", {0, 0, 1}, nullptr), 0);
    EXPECT_EQ(Real("place_free", {0, 0}, nullptr), 1);
    EXPECT_EQ(Real("place_empty", {0, 0}, nullptr), 1);
    Call("move_contact_solid", {0, 0}, nullptr);
    // Counts the matching lines with a lower bound, one for each of the four calls, so further
    // reports do not fail the test.
    EXPECT_GE(std::count_if(capture.Lines().begin(), capture.Lines().end(),
                            [](const std::string& line) { return line.find("current self is not an instance") != std::string::npos; }),
              4);
}

}  // namespace
