// Shockwaves as the game makes them: records in the controller's list, aged each tick, moved by
// tag, and drawn as rings into the distortion view only.
#include "game/CapturedQuads.h"
#include "game/PlayerRoom.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

// Drives the game's shockwave scripts and checks the records they keep and the quads they draw.
// The fixture finds the one controller in the shared room and reads its list afresh on every
// access. Records go in through scr_shockwave_create, age through scr_shockwave_step or whole
// frames of the game, and are read back slot by slot. The list is emptied before and after each
// fixture test, because the room is shared and a leftover record would upset the size checks. The
// golden image test at the end works in a level of its own.
constexpr int kController = 263;
constexpr int kRecordSize = 11;
// Slots in the record's array. Slots 1 and 2 hold the position and slot 4 the growth; the life
// left in slot 5 counts down while the starting life in slot 6 stays, so the fade can be taken as
// their ratio.
constexpr int kScale = 3, kLife = 5, kStartLife = 6, kTag = 10;

class ShockwavesTest : public SharedPlayerRoomTest {
protected:
    void SetUp() override {
        // The base comes first, since every helper here goes through room_.
        SharedPlayerRoomTest::SetUp();
        const std::vector<int> controllers = room_->game.instances(kController);
        ASSERT_EQ(controllers.size(), 1u);
        controller_ = controllers[0];
        Call("ds_list_clear", {List()});
    }
    void TearDown() override { Call("ds_list_clear", {List()}); }

    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    Value List() const { return room_->game.var(controller_, "list_shockwaves"); }
    double Size() const { return Call("ds_list_size", {List()}).Number(); }
    Value Record(int i) const { return Call("ds_list_find_value", {List(), Num(i)}); }
    static Value Element(const Value& record, int slot) { return Call("array_get", {record, Num(slot)}); }
    static double Number(const Value& record, int slot) { return Element(record, slot).Number(); }
    // A shockwave as the game's callers make one: frame 3, red 0.25, green 0.
    static void Create(double x, double y, double scale, double growth, double life, const std::string& tag) {
        Call("scr_shockwave_create", {Num(3), Num(x), Num(y), Num(scale), Num(growth), Num(life), Num(1), Num(0.25),
                                      Num(0), PlayerRoom::Text(tag)});
    }

    int controller_ = 0;
};

TEST_F(ShockwavesTest, ARecordKeepsItsArgumentsWithTheLifeTwiceAndEachStepStoresAFreshOne) {
    Call("scr_shockwave_create", {Num(3), Num(10), Num(20), Num(0.2), Num(1), Num(30), Num(0.8), Num(0.25), Num(0),
                                  PlayerRoom::Text("enter_goal")});
    ASSERT_EQ(Size(), 1);
    const Value made = Record(0);
    ASSERT_EQ(Call("array_length", {made}).Number(), kRecordSize);
    // Ten arguments fill eleven slots because the life, 30, is stored twice.
    const double expected[] = {3, 10, 20, 0.2, 1, 30, 30, 0.8, 0.25, 0};
    for (int slot = 0; slot < kTag; ++slot) EXPECT_DOUBLE_EQ(Number(made, slot), expected[slot]) << slot;
    EXPECT_EQ(Element(made, kTag).Text(), "enter_goal");

    Call("scr_shockwave_step");
    const Value stepped = Record(0);
    // A step adds a tenth of the growth: 0.2 + 1 / 10 = 0.3.
    EXPECT_NEAR(Number(stepped, kScale), 0.3, 1e-9);
    EXPECT_EQ(Number(stepped, kLife), 29);
    EXPECT_EQ(Number(stepped, kStartLife), 30);
    // The value fetched before the step still shows the old numbers, so the step has to put a new
    // array in the list instead of writing into the stored one.
    EXPECT_EQ(Number(made, kScale), 0.2) << "the array stored before is left as it was";
    EXPECT_EQ(Number(made, kLife), 30);
}

TEST_F(ShockwavesTest, RecordsRunningOutTogetherAllGoAndNoneIsSkipped) {
    // The first two have one tick of life and end in the same step. Removing "a" moves "b" into
    // its place, so a pass that then went on to the next index would miss "b" and leave two
    // records.
    Create(0, 0, 1, 1, 1, "a");
    Create(0, 0, 1, 1, 1, "b");
    Create(0, 0, 1, 1, 5, "c");
    Call("scr_shockwave_step");
    ASSERT_EQ(Size(), 1);
    EXPECT_EQ(Element(Record(0), kTag).Text(), "c");
    EXPECT_EQ(Number(Record(0), kLife), 4) << "the record moved up was stepped in the same pass";
    EXPECT_NEAR(Number(Record(0), kScale), 1.1, 1e-9);
}

TEST_F(ShockwavesTest, APositionUpdateMovesEveryRecordOfTheTagAndNoOther) {
    Create(1, 2, 0.1, 0.65, 30, "portal");
    Create(3, 4, 0.1, 0.65, 30, "switch");
    Create(5, 6, 0.1, 0.65, 30, "portal");
    Call("scr_shockwave_update_position", {PlayerRoom::Text("gravgate"), Num(50), Num(60)});
    // The x values were made as 1, 3 and 5, which is 1 + 2 * i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Number(Record(i), 1), 1 + 2 * i) << "an unknown tag moves none";
    Call("scr_shockwave_update_position", {PlayerRoom::Text("portal"), Num(50), Num(60)});
    const double xs[] = {50, 3, 50}, ys[] = {60, 4, 60};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Number(Record(i), 1), xs[i]) << i;
        EXPECT_EQ(Number(Record(i), 2), ys[i]) << i;
    }
}

TEST_F(ShockwavesTest, TheGamesShockwavesGrowToTheirLastScaleAndThenGo) {
    // The last scale is the one after 29 steps, scale + 29 * growth / 10: for the portal 0.1 + 29
    // * 0.065 = 1.985.
    const struct {
        const char* tag;
        double scale, growth, last;
    } kCases[] = {{"enter_goal", 0.2, 1, 3.1}, {"portal", 0.1, 0.65, 1.985}, {"switch", 0.075, 0.5, 1.525}};
    for (const auto& c : kCases) Create(0, 0, c.scale, c.growth, 30, c.tag);
    // A life of 30 is down to 1 after 29 steps, so all three are still listed; the next step
    // brings it to 0 and removes them.
    for (int step = 0; step < 29; ++step) Call("scr_shockwave_step");
    ASSERT_EQ(Size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Number(Record(i), kScale), kCases[i].last, 1e-9) << kCases[i].tag;
    Call("scr_shockwave_step");
    EXPECT_EQ(Size(), 0);
}

// Outside the distortion view the Draw event neither draws nor leaves any GPU state changed.
TEST_F(ShockwavesTest, TheDrawEventOutsideTheDistortionViewDoesNothing) {
    // A live record gives the event something to draw, so an empty capture means more than an
    // empty list.
    Create(300, 150, 1, 1, 30, "enter_goal");
    const char* const kState[] = {"gpu_get_tex_filter", "shader_current", "gpu_get_blendmode_src", "gpu_get_blendmode_dest",
                                  "gpu_get_blendenable"};
    std::vector<double> before;
    for (const char* query : kState) before.push_back(Call(query).Number());
    BatchCapture capture;
    room_->game.call_as(controller_, "event_perform", {Num(8), Num(0)});
    EXPECT_TRUE(Quads(capture).empty());
    for (size_t i = 0; i < std::size(kState); ++i) EXPECT_EQ(Call(kState[i]).Number(), before[i]) << kState[i];
}

// Made between ticks, so before the controller's step, a shockwave is drawn life - 1 times, once
// a frame, the first time grown once and faded by a tick, in red 63, green 0 and full blue.
TEST_F(ShockwavesTest, AShockwaveMadeBeforeTheStepIsDrawnOnceAFrameUntilItRunsOut) {
    Create(300, 150, 0.2, 1, 30, "enter_goal");
    int drawn = 0;
    for (int frame = 0; frame < 32; ++frame) {
        // A new capture each frame keeps one frame's quads apart from the next.
        BatchCapture capture;
        room_->game.run(1);
        for (const Quad& quad : Quads(capture)) {
            // Other things are drawn in the same frame, so a quad counts only if it is centred on
            // the shockwave.
            if (std::fabs((quad.left + quad.right) / 2 - 300) > 0.01 || std::fabs((quad.top + quad.bottom) / 2 - 150) > 0.01) {
                continue;
            }
            // The expected scale moves on with each match: 0.3 at first, a quad 64 * 0.3 = 19.2
            // wide, and 3.1 at the 29th.
            const double scale = 0.2 + 0.1 * (drawn + 1);
            if (std::fabs(quad.Width() - 64 * scale) > 0.01) continue;
            // The mask drops the alpha byte; red is 0.25 * 255 = 63.75, cut to 63, or 0x3f.
            EXPECT_EQ(quad.colour & 0xffffff, 0xff003fu) << "blue, green, red";
            // Alpha is the life left over the starting life, from 29/30 down to 1/30, within one
            // step of an 8-bit channel.
            EXPECT_NEAR((quad.colour >> 24) / 255.0, (29.0 - drawn) / 30, 1.0 / 255) << drawn;
            ++drawn;
        }
    }
    EXPECT_EQ(drawn, 29);
    EXPECT_EQ(Size(), 0);
}

// Reviewed by eye: the two rings of a portal trip ten ticks on, one at the left wall and one on
// the floor, bending the wall tiles around them.
TEST(ShockwaveGoldenTest, ThePortalRingsBendTheWallsAroundThem) {
    Level level;
    ASSERT_TRUE(level.entered);
    for (const auto& [x, y] : {std::pair{16.0, 250.0}, std::pair{250.0, 328.0}}) {
        level.Call("scr_shockwave_create", {PlayerRoom::Num(3), PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Num(0.1),
                                            PlayerRoom::Num(0.65), PlayerRoom::Num(30), PlayerRoom::Num(1),
                                            PlayerRoom::Num(0.25), PlayerRoom::Num(0), PlayerRoom::Text("portal")});
    }
    // Ten ticks bring each ring to scale 0.1 + 10 * 0.065 = 0.75 with 20 of its 30 ticks left, so
    // both are still visible.
    level.game.run(10);
    level.Call("screen_save", {PlayerRoom::Text("rings.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "rings.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_shockwave_portal_rings"));
}

}  // namespace
