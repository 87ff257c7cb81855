/*
 * Drives one instance through the image and boundary passes and compares the event codes that come
 * out. SetUp loads a room, three box sprites and an object with five events; a test places the
 * instance, runs Run_Update, AdvanceImage or Run_BoundaryEvents, and reads Codes(). The shared
 * calls record has to be cleared before a pass, or codes of an earlier one stay in it. The format
 * flag and the speed clock are globals, so TearDown puts them back.
 */
#include "core/GameWorld.h"

#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/instances/InstanceSprite.h"
#include "core/objects/EventPasses.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "simulation/FrameClock.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

// The third number of the event entries in SetUp. Expected lists name the codes in the order the
// pass runs them: room events before view events.
enum Code : int { OUTSIDE_ROOM, INTERSECT, ANIMATION_END, OUTSIDE_VIEW, BOUNDARY_VIEW };
// Positions in the list given to Sprites_LoadInto, so the two orders must change together.
enum SpriteIndex : int32_t { BOX16 = 0, FOUR_FRAMES = 1, FOUR_FRAMES_PER_SECOND = 2 };

// One instance of an object that handles the boundary, view 0 and Animation End events.
class StepPassesTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        datafile::SpriteDef four = BoxSprite("spr_four", 16);
        four.frameCount = 4;
        four.playbackSpeed = 1;
        four.playbackSpeedType = SPRITE_SPEED_FRAMES_PER_GAME_FRAME;
        datafile::SpriteDef perSecond = four;
        perSecond.name = "spr_per_second";
        perSecond.playbackSpeed = 15;
        perSecond.playbackSpeedType = SPRITE_SPEED_FRAMES_PER_SECOND;
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16), four, perSecond}));
        majorVersion = 1;  // views without cameras, unless a test turns the flag on
        ASSERT_TRUE(Load({world::ObjectOf("obj", {{7, 0, OUTSIDE_ROOM}, {7, 1, INTERSECT}, {7, 7, ANIMATION_END},
                                                  {7, 40, OUTSIDE_VIEW}, {7, 50, BOUNDARY_VIEW}})},
                         {world::RoomOf({0})}));
        Start();
        instance_ = Run_Room->activeList.head;
        ASSERT_NE(instance_, nullptr);
        calls.clear();
    }
    void TearDown() override {
        g_GameData.version2 = false;
        // Tests set fixed speeds on this global clock, one of them 0, and these must not reach the
        // next test.
        GameSpeedClock = CFrameClock();
        Sprite_Free();
        GameWorld::TearDown();
    }

    void Place(int32_t sprite, float x, float y) {
        instance_->SetSpriteIndex(sprite);
        instance_->SetPosition(x, y);
    }
    // View 0 of the room, 100 x 100 at the origin, turned by the angle.
    void UseView(float angle) {
        Run_Room->enableViews = true;
        RoomView& view = Run_Room->views[0];
        view.visible = true;
        view.viewX = view.viewY = 0;
        view.viewW = view.viewH = 100;
        view.angle = angle;
    }
    std::vector<int> BoundaryCodes() {
        calls.clear();
        Run_BoundaryEvents();
        return Codes();
    }

    CInstance* instance_ = nullptr;
    std::vector<uint8_t> spriteBytes_;
};

TEST_F(StepPassesTest, AnimationEndFiresInTheStepThatWrapsTheImage) {
    g_GameData.version2 = true;
    Place(FOUR_FRAMES, 10, 10);
    instance_->imageIndex = 0;
    instance_->imageSpeed = 1;
    std::vector<int> endsByStep;
    // The image goes 1, 2, 3 and then 4, which is the frame count, so it wraps to 0 and the event
    // falls in step 4.
    for (int step = 1; step <= 4; ++step) {
        calls.clear();
        Run_Update();
        for (int code : Codes()) {
            if (code == ANIMATION_END) endsByStep.push_back(step);
        }
    }
    EXPECT_EQ(endsByStep, std::vector<int>{4});
    EXPECT_EQ(instance_->imageIndex, 0);
}

TEST_F(StepPassesTest, ImagesWrapBothWaysAndASpritelessInstanceEndsEveryStep) {
    struct Case {
        const char* name;
        int32_t sprite;
        float start, speed, after;
        bool ends;
    };
    // With four frames, 3.5 + 1 = 4.5 loses 4 and 0.5 - 1 = -0.5 gains 4. Without a usable sprite
    // there is nothing to wrap by: the image still moves, as in -2 + 1 = -1, and the event comes
    // at once. A NaN image gives no event; NaN compares false with any bound.
    const Case cases[] = {
        {"within the frames", FOUR_FRAMES, 1, 1.5f, 2.5f, false},
        {"past the last frame", FOUR_FRAMES, 3.5f, 1, 0.5f, true},
        {"below the first frame", FOUR_FRAMES, 0.5f, -1, 3.5f, true},
        {"no sprite", -1, 0, 0, 0, true},
        {"no sprite, negative image", -1, -2, 1, -1, true},
        {"no sprite, image not a number", -1, std::nanf(""), 1, std::nanf(""), false},
        {"an index that names no sprite", 7, 2, 1, 3, true},
    };
    for (const Case& c : cases) {
        Place(c.sprite, 10, 10);
        instance_->imageIndex = c.start;
        instance_->imageSpeed = c.speed;
        calls.clear();
        instance_->AdvanceImage();
        if (std::isnan(c.after)) {
            EXPECT_TRUE(std::isnan(instance_->imageIndex)) << c.name;
        } else {
            EXPECT_EQ(instance_->imageIndex, c.after) << c.name;
        }
        EXPECT_EQ(Codes() == std::vector<int>{ANIMATION_END}, c.ends) << c.name;
    }
}

// In a newer-format game the image moves by the sprite's playback speed: frames per game frame
// times the image speed, or frames per second at the game's fixed speed; a game speed that is
// measured, not fixed, leaves the image where it is.
TEST_F(StepPassesTest, NewerFormatImagesMoveByTheirSpritesPlaybackSpeed) {
    struct Case {
        const char* name;
        int32_t sprite;
        double gameSpeed;
        float start, speed, after;
        bool ends;
    };
    // The per-second sprite plays 15 frames a second. At 60 steps that is 0.25 a step, so 1
    // becomes 1.25; at 30 it is 0.5, times -2 gives -1, so 0.5 falls to -0.5 and wraps to 3.5. A
    // speed of 0 stands for a measured clock.
    const Case cases[] = {
        {"frames per game frame", FOUR_FRAMES, 60, 1, 0.5f, 1.5f, false},
        {"frames per second", FOUR_FRAMES_PER_SECOND, 60, 1, 1, 1.25f, false},
        {"frames per second, backwards past the first", FOUR_FRAMES_PER_SECOND, 30, 0.5f, -2, 3.5f, true},
        {"frames per second, speed measured", FOUR_FRAMES_PER_SECOND, 0, 1, 1, 1, false},
    };
    g_GameData.version2 = true;
    for (const Case& c : cases) {
        GameSpeedClock.SetFPS(c.gameSpeed);
        Place(c.sprite, 10, 10);
        instance_->imageIndex = c.start;
        instance_->imageSpeed = c.speed;
        calls.clear();
        instance_->AdvanceImage();
        EXPECT_EQ(instance_->imageIndex, c.after) << c.name;
        EXPECT_EQ(Codes() == std::vector<int>{ANIMATION_END}, c.ends) << c.name;
    }
}

TEST_F(StepPassesTest, OutsideRoomFiresOnceUntilTheInstanceWasBackInside) {
    Place(BOX16, 10, 10);
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{});
    // Entirely left of the room. The first pass fires Outside Room and flags the instance, which
    // mutes that event in the next pass; INTERSECT has no such memory and repeats.
    instance_->SetPosition(-40, 10);
    EXPECT_EQ(BoundaryCodes(), (std::vector<int>{OUTSIDE_ROOM, INTERSECT}));
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{INTERSECT}) << "once while outside";
    instance_->SetPosition(-8, 10);
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{INTERSECT}) << "back in, across the edge";
    instance_->SetPosition(-40, 10);
    EXPECT_EQ(BoundaryCodes(), (std::vector<int>{OUTSIDE_ROOM, INTERSECT})) << "left again";
}

// A sprite-less instance is a point: outside the room or view only by its position, never on a
// view's boundary.
TEST_F(StepPassesTest, ASpritelessInstanceIsTestedByItsPosition) {
    UseView(0);
    struct Case {
        float x, y;
        std::vector<int> codes;
    };
    // The far edges count as inside: y = 100 is still in the view and (640, 480) still in the
    // room, while 641 and -0.5 are out.
    const Case cases[] = {
        {50, 50, {}},
        {0, 100, {}},
        {640, 480, {OUTSIDE_VIEW}},
        {-0.5f, 10, {OUTSIDE_ROOM, INTERSECT, OUTSIDE_VIEW}},
        {641, 10, {OUTSIDE_ROOM, INTERSECT, OUTSIDE_VIEW}},
    };
    for (const Case& c : cases) {
        Place(-1, c.x, c.y);
        // Without this the last case would lack OUTSIDE_ROOM, since the case before it already
        // left the instance flagged.
        instance_->instanceFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
        EXPECT_EQ(BoundaryCodes(), c.codes) << c.x << ", " << c.y;
    }
}

TEST_F(StepPassesTest, ARotatedViewTestsItsEdges) {
    // Turned by 45 degrees the view is a diamond about (50, 50) whose bounds run from about -20 to 120.
    UseView(45);
    struct Case {
        const char* name;
        int32_t sprite;
        float x, y;
        std::vector<int> codes;
    };
    // A point is in the diamond while its x and y distances from the centre add up to at most
    // about 70.7. The box at -18 has its nearest corner near (-2, -2): 52 + 52 = 104, so it is
    // out. The box at 5 reaches from (5, 5), sum 90, to (21, 21), sum 58, so it crosses an edge.
    const Case cases[] = {
        {"box inside the bounds, beyond one edge", BOX16, -18, -18, {OUTSIDE_ROOM, INTERSECT, OUTSIDE_VIEW}},
        {"box across an edge", BOX16, 5, 5, {BOUNDARY_VIEW}},
        {"box well inside", BOX16, 42, 42, {}},
        {"box beyond the bounds", BOX16, 200, 200, {OUTSIDE_VIEW}},
        {"point at the centre", -1, 50, 50, {}},
        {"point inside the bounds, beyond an edge", -1, 5, 5, {OUTSIDE_VIEW}},
    };
    for (const Case& c : cases) {
        Place(c.sprite, c.x, c.y);
        instance_->instanceFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
        EXPECT_EQ(BoundaryCodes(), c.codes) << c.name;
    }
}

TEST_F(StepPassesTest, ANegativeAngleCountsAsNotRotated) {
    // Turned by 30 degrees, the point's offset from the centre, (55, 0), would become about 47.6
    // by 27.5 and fit the half size of 50; unturned, 105 is compared with 100.
    UseView(-30);
    // Turned by 30 degrees the view would hold this point; unturned it lies beyond the right bound.
    Place(-1, 105, 50);
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{OUTSIDE_VIEW});
    // A box touching the bounds' top edge is on the boundary.
    Place(BOX16, 40, 0);
    // No INTERSECT comes with it: the room's top edge is also at y = 0, but touching that from
    // inside does not count.
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{BOUNDARY_VIEW});
}

TEST_F(StepPassesTest, HiddenViewsAndRoomsWithoutViewsGiveNoViewEvents) {
    UseView(0);
    // Inside the room but far outside the view, so OUTSIDE_VIEW would come if either switch below
    // were ignored.
    Place(-1, 300, 300);
    Run_Room->views[0].visible = false;
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{});
    Run_Room->views[0].visible = true;
    Run_Room->enableViews = false;
    EXPECT_EQ(BoundaryCodes(), std::vector<int>{});
}

}  // namespace
