/*
 * Asks instances whether they meet each other, points, rectangles, ellipses and lines, running
 * each test once with exact boxes and once with whole pixels. The fixture loads four sprites and
 * starts a room with two instances; each test then gives these a sprite, position and angle before
 * querying them. The mode is a global option, set from the test parameter and put back to false
 * afterwards so that it does not reach other tests.
 */
#include "core/GameWorld.h"

#include "core/datafile/GameOptions.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The values are positions in the sprite list loaded by SetUp, so the two orders must agree.
enum SpriteIndex : int32_t {
    BOX16 = 0,      // 16 x 16 box, origin (0, 0)
    ROTATED16 = 1,  // 16 x 16 rotated rectangle, origin (8, 8)
    RING = 2,       // 8 x 8 precise ring, its manual box far larger than its frame
    EMPTY = 3,      // a box sprite without frames
};

// Two instances of a running room, tested in both collision modes.
class InstanceCollisionTest : public world::GameWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        g_GameOptions.wholePixelCollision = GetParam();
        datafile::SpriteDef rotated = BoxSprite("spr_rotated", 16, SPRITE_COLLISION_ROTATED);
        rotated.originX = rotated.originY = 8;
        datafile::SpriteDef ring = MaskedSprite("spr_ring", {"########", "########", "##....##", "##....##",
                                                             "##....##", "##....##", "########", "########"});
        // The box reaches 1000 pixels each way around an 8 x 8 frame, so a query can pass the box
        // test while lying far outside the mask.
        ring.bboxLeft = ring.bboxTop = -1000;
        ring.bboxRight = ring.bboxBottom = 1000;
        datafile::SpriteDef empty = BoxSprite("spr_empty", 16);
        empty.frameCount = 0;
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16), rotated, ring, empty}));
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({0, 0})}));
        Start();
        a_ = Run_Room->activeList.head;
        ASSERT_NE(a_, nullptr);
        // The room was loaded with two instances of object 0, so the list's head has a neighbour.
        // Both exist only once Start has run.
        b_ = a_->roomLink.next;
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override {
        g_GameOptions.wholePixelCollision = false;
        Sprite_Free();
        GameWorld::TearDown();
    }

    // The default angle also undoes a turn left by an earlier placement in the same test.
    static void Place(CInstance* instance, int32_t sprite, float x, float y, float angle = 0) {
        instance->SetSpriteIndex(sprite);
        instance->SetPosition(x, y);
        instance->SetImageAngle(angle);
    }
    bool Whole() const { return GetParam(); }

    CInstance* a_ = nullptr;
    CInstance* b_ = nullptr;
    // Filled by the sprite load. As a member it outlives Sprite_Free, which runs in TearDown.
    std::vector<uint8_t> spriteBytes_;
};

TEST_P(InstanceCollisionTest, BoxesMeetOnlyWhereTheyShareWholePixels) {
    struct Case {
        const char* name;
        float ax, bx;
        bool exact, whole;  // the answer with exact boxes and with whole pixels
    };
    // In the third row the boxes share x from 9.9 to 10.2, which holds no pixel centre; rounded,
    // they cover pixels -6 to 9 and 10 onwards. In the fourth they share 10.3 to 10.6, which holds
    // the centre 10.5; rounded, they cover -5 to 10 and 10 onwards, so pixel 10 is common.
    const Case cases[] = {
        {"side by side", 0, 16, false, false},
        {"one pixel of overlap", 0, 15, true, true},
        {"0.3 apart inside one rounded pixel", -5.8f, 9.9f, false, false},
        {"0.3 apart across a half pixel", -5.4f, 10.3f, true, true},
    };
    for (const Case& c : cases) {
        Place(a_, BOX16, c.ax, 0);
        Place(b_, BOX16, c.bx, 0);
        EXPECT_EQ(a_->CollideInstance(b_, true), Whole() ? c.whole : c.exact) << c.name;
        EXPECT_EQ(b_->CollideInstance(a_, true), Whole() ? c.whole : c.exact) << c.name << ", the other way round";
    }
    EXPECT_FALSE(a_->CollideInstance(a_, true)) << "itself";
}

TEST_P(InstanceCollisionTest, PointsOnTheEdges) {
    Place(a_, BOX16, 10, 20);
    EXPECT_TRUE(a_->CollidePoint(10, 20, false)) << "left and top edges are inside";
    // The bbox fields are read directly below, so they are brought up to date first.
    a_->UpdateBoundingBox(true);
    // With whole pixels the right edge is the last covered pixel, 10 + 16 - 1 = 25, and a point on
    // it is inside. With exact boxes it is 10 + 16 = 26, and a point on it is outside.
    EXPECT_EQ(a_->bboxRight, Whole() ? 25 : 26);
    EXPECT_EQ(a_->CollidePoint(a_->bboxRight, 20, false), Whole()) << "the right edge";
    EXPECT_EQ(a_->CollidePoint(10, a_->bboxBottom, false), Whole()) << "the bottom edge";
    EXPECT_FALSE(a_->CollidePoint(9.5f, 20, false));
}

TEST_P(InstanceCollisionTest, WithoutASpriteAnInstanceIsAPointThatCollidesWithNothing) {
    Place(a_, -1, 30, 40);
    Place(b_, BOX16, 25, 35);
    a_->UpdateBoundingBox(true);
    EXPECT_EQ(a_->bboxLeft, 30);
    EXPECT_EQ(a_->bboxRight, 30);
    EXPECT_EQ(a_->bboxTop, 40);
    EXPECT_EQ(a_->bboxBottom, 40);
    EXPECT_FALSE(a_->CollideInstance(b_, true));
    EXPECT_FALSE(b_->CollideInstance(a_, true));
    EXPECT_FALSE(a_->CollidePoint(30, 40, false));
    EXPECT_FALSE(a_->CollideRectangle(0, 0, 100, 100, false));
    Place(a_, EMPTY, 25, 35);
    EXPECT_FALSE(a_->CollideInstance(b_, true)) << "a sprite without frames";
    // Setting the flag by hand keeps the instance in the room. It is cleared at the end so that
    // TearDown meets an ordinary instance.
    a_->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    Place(a_, BOX16, 25, 35);
    EXPECT_FALSE(a_->CollideInstance(b_, true)) << "destroyed";
    EXPECT_FALSE(a_->CollidePoint(30, 40, false)) << "destroyed";
    a_->instanceFlags &= ~INSTANCE_FLAG_DESTROYED;
}

TEST_P(InstanceCollisionTest, EllipsesAndLines) {
    Place(a_, BOX16, 0, 0);
    // Beside both of the box's spans, an ellipse must hold one of its corners.
    EXPECT_FALSE(a_->CollideEllipse(-10, -10, 1, 1, false));
    // The ellipse from -10 to 1 has centre -4.5 and radius 5.5, which leaves the corner (0, 0)
    // outside, though its rectangle covers it. Stretched to 3, the centre is -3.5 and the radius
    // 6.5, and the corner falls inside.
    EXPECT_TRUE(a_->CollideRectangle(-10, -10, 1, 1, false));
    EXPECT_TRUE(a_->CollideEllipse(-10, -10, 3, 3, false));
    // An ellipse one pixel wide is its rectangle.
    for (float y : {-4.0f, 0.0f, 15.6f}) {
        EXPECT_EQ(a_->CollideEllipse(15.6f, y, 16.4f, y + 3, false), a_->CollideRectangle(15.6f, y, 16.4f, y + 3, false))
            << y;
    }
    // This line follows x + y = 15 and cuts through the box. The next follows x + y = -1 and
    // passes just outside (0, 0).
    EXPECT_TRUE(a_->CollideLine(-5, 20, 20, -5, false)) << "across the corner";
    EXPECT_FALSE(a_->CollideLine(-5, 4, 4, -5, false)) << "past the corner";
    EXPECT_TRUE(a_->CollideLine(30, 8, -30, 8, false)) << "right to left";
}

TEST_P(InstanceCollisionTest, ARotatedRectangleMissesTheCornersOfItsBox) {
    // Turned by 45 degrees about its centre, the square reaches 8 * 1.414 = 11.3 from (50, 50), so
    // its box starts near 38.7. Towards (40, 40) the square faces with a flat side only 8 away,
    // while that point is 14.1 away.
    Place(a_, ROTATED16, 50, 50, 45);
    a_->UpdateBoundingBox(true);
    EXPECT_LT(a_->bboxLeft, 40) << "the box holds the turned square";
    EXPECT_FALSE(a_->CollidePoint(40, 40, false)) << "near the box's corner, outside the square";
    EXPECT_TRUE(a_->CollidePoint(50, 50, false));
    Place(b_, BOX16, 25, 25);
    EXPECT_TRUE(b_->CollidePoint(40, 40, false)) << "an unturned box holds it";
    EXPECT_FALSE(a_->CollideInstance(b_, true)) << "the boxes overlap at the corner, the square does not";
    Place(b_, BOX16, 40, 40);
    EXPECT_TRUE(a_->CollideInstance(b_, true));
}

TEST_P(InstanceCollisionTest, PreciseMasksDecideWithinAManualBoxBeyondTheFrame) {
    Place(a_, RING, 100, 100);
    EXPECT_TRUE(a_->CollidePoint(100, 100, true));
    // The last argument asks for the mask. Pixel (4, 4) of the frame lies in the hole, so the
    // answer differs from the box-only query below.
    EXPECT_FALSE(a_->CollidePoint(104, 104, true)) << "the hole";
    EXPECT_TRUE(a_->CollidePoint(104, 104, false)) << "the box alone";
    EXPECT_FALSE(a_->CollidePoint(500, 500, true)) << "inside the damaged box, outside the frame";
    EXPECT_FALSE(a_->CollideRectangle(103, 103, 104, 104, true));
    EXPECT_FALSE(a_->CollideRectangle(200, 200, 900, 900, true));
    EXPECT_FALSE(a_->CollideEllipse(300, 300, 700, 700, true));
    // The whole line stays left of x = 90, inside the manual box but short of the frame, which
    // starts at 100.
    EXPECT_FALSE(a_->CollideLine(-900, -900, 90, 900, true));
    EXPECT_TRUE(a_->CollideLine(90, 101, 200, 101, true));
    Place(b_, BOX16, 200, 200);
    EXPECT_FALSE(a_->CollideInstance(b_, true)) << "within the damaged box only";
    // The box covers the frame's last two rows and columns, 106 and 107, which are solid.
    Place(b_, BOX16, 106, 106);
    EXPECT_TRUE(a_->CollideInstance(b_, true)) << "on the ring";
    Place(b_, RING, 100, 100, 30);
    EXPECT_TRUE(a_->CollideInstance(b_, true)) << "two rings, one turned";
}

INSTANTIATE_TEST_SUITE_P(BothModes, InstanceCollisionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The text becomes part of the test name, so it must be made of
                             // letters and digits.
                             return std::string(info.param ? "WholePixels" : "ExactBoxes");
                         });

}  // namespace
