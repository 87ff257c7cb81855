// The level's living details as a player meets them in room 28: the pulsing lights of torches,
// lamps and fires and the steady one of a blob, fireflies that fill their area and live out their
// lifetimes, flies that dart away and keep to their area, blinking eyes, grass, the dirt blocks'
// pieces and the upward forest spike, and what the sign and the cauldron front draw in which view.
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kRoom = 28;
constexpr int kTorch = 459, kVolcanoTorch = 460, kLamp = 463, kFire = 960, kSign = 961, kReaperSign = 962;
constexpr int kBlob = 963, kEyes = 964, kGrass = 965, kFireflyArea = 966, kFlyArea = 967, kFirefly = 135, kFly = 192;
constexpr int kSpikeUp = 969, kCauldronFront = 318;

// One room is entered for the whole suite and shared by its tests, so instances, the tick and the
// view settings carry over from one test to the next. That is why the tests destroy instances they
// make, mostly compare counts taken before and after a step, and put the views back when they
// change them.
class DecorationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        room_ = std::make_unique<PlayerRoom>();
        ASSERT_TRUE(room_->Enter(kRoom));
    }
    static void TearDownTestSuite() { room_.reset(); }
    // Room() dereferences the pointer without a check, so a missing room must stop each test here.
    void SetUp() override { ASSERT_NE(room_, nullptr); }

    static PlayerRoom& Room() { return *room_; }
    // Takes the instance's starting variables as JSON text and hands them over as a struct with
    // the creation call. They are therefore in place when the create event runs, which the area
    // tests rely on: the number of fireflies or flies made at creation depends on the scale passed
    // here.
    static int Make(int object, double x, double y, const std::string& variables = "{}") {
        return int(Room().Call("instance_create_layer", {PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Text("Main"),
                                                         PlayerRoom::Num(object),
                                                         Room().Call("json_parse", {PlayerRoom::Text(variables)})})
                       .Number());
    }
    // Gives 0 when the room holds no such object, so a caller has to rule out 0 before using the
    // id.
    static int First(int object) {
        const std::vector<int> found = Room().game.instances(object);
        return found.empty() ? 0 : found[0];
    }
    static size_t Count(int object) { return Room().game.instances(object).size(); }
    static double Get(int instance, const char* name) { return Room().Get(instance, name); }
    static void Set(int instance, const char* name, double value) { Room().Set(instance, name, value); }
    // Runs user event 2 of one instance without running a frame. The tick stays as the test set it
    // and nothing else in the room moves.
    static void Update(int instance) { Room().CallAs(instance, "event_user", {PlayerRoom::Num(2)}); }
    static void Destroy(int instance) { Room().Call("instance_destroy", {PlayerRoom::Num(instance)}); }
    static bool Exists(int instance) { return Room().Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    static bool HasError() {
        const std::vector<std::string>& lines = Room().game.console();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("ERROR") != std::string::npos || line.find("Unable to render") != std::string::npos;
        });
    }

    // The least left and top corners of the quads that one frame draws with only `only` of the
    // views shown, in the order drawn.
    static std::vector<std::pair<float, float>> Corners(int only) {
        // Sets all eight views, so what was visible before is lost; a caller that needs the old
        // state has to save it first and restore it afterwards.
        for (int view = 0; view < 8; ++view) {
            Room().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(view == only)});
        }
        // The capture has to exist before the frame runs, or that frame's batches would not land
        // in it.
        BatchCapture capture;
        Room().game.run(1);
        std::vector<std::pair<float, float>> corners;
        for (const CapturedBatch& batch : capture.Take()) {
            // Other formats are skipped because the vertices below are read as VertexTextured.
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            // A quad is two triangles, six vertices in a row. A remainder of fewer than six is
            // left out: 13 vertices give two quads.
            for (int32_t first = 0; first + 6 <= batch.count; first += 6) {
                // The start value lies beyond any room coordinate, so the first vertex replaces
                // it. Taking the least of all six makes the corner independent of the order in
                // which the vertices were written.
                float x = 1e9f, y = 1e9f;
                for (int32_t i = first; i < first + 6; ++i) {
                    const VertexTextured vertex = batch.At<VertexTextured>(i);
                    x = std::min(x, vertex.x), y = std::min(y, vertex.y);
                }
                corners.emplace_back(x, y);
            }
        }
        return corners;
    }

    static inline std::unique_ptr<PlayerRoom> room_;
};

TEST_F(DecorationsTest, TorchesAndLampsPulseInStepAndABlobGlowsSteadily) {
    const int torch = First(kTorch), lamp = First(kLamp), blob = First(kBlob), fire = First(kFire);
    for (const int placed : {torch, lamp, blob, fire}) ASSERT_NE(placed, 0) << "the room places each of them";
    const int volcano = Make(kVolcanoTorch, 200, 200);
    // The ticks are quarter points of a swing that fits a sine of 240 ticks and 0.1 height: middle
    // at 0, high at 60, middle at 120, low at 180. The volcano torch swings in the same step
    // around 0.4 instead of 0.5.
    const struct {
        double tick, torch, lamp, volcano;
    } kTicks[] = {{0, 0.5, 0.5, 0.4}, {60, 0.6, 0.6, 0.5}, {120, 0.5, 0.5, 0.4}, {180, 0.4, 0.4, 0.3}};
    for (const auto& t : kTicks) {
        SCOPED_TRACE(t.tick);
        // The frame's tick counts up once before the entities' step.
        Room().SetGlobal("game_tick", t.tick - 1);
        Room().game.run(1);
        EXPECT_NEAR(Get(torch, "light_x_scale"), t.torch, 1e-9);
        EXPECT_NEAR(Get(lamp, "light_y_scale"), t.lamp, 1e-9);
        EXPECT_NEAR(Get(volcano, "light_x_scale"), t.volcano, 1e-9);
        // Checked at the same four ticks as the pulsing lights, so a blob that pulsed along with
        // them would miss 0.3 at 60 and 180.
        EXPECT_NEAR(Get(blob, "light_x_scale"), 0.3, 1e-9);
    }
    EXPECT_NEAR(Get(torch, "light_alpha"), 0.7, 1e-9);
    EXPECT_NEAR(Get(lamp, "light_alpha"), 0.9, 1e-9);
    EXPECT_EQ(Get(fire, "light_x_offset"), 8);
    EXPECT_EQ(Get(fire, "light_y_offset"), 8);
    EXPECT_EQ(Get(fire, "_image_speed"), 0.75);
    EXPECT_EQ(Get(blob, "light_x_offset"), 11);
    // Blobs start on whole frames drawn at random; enough of them show more than one.
    std::vector<double> frames;
    // The frame is read straight after creation, before any game frame could advance the
    // animation.
    for (int i = 0; i < 20; ++i) {
        const int made = Make(kBlob, 100, 100);
        frames.push_back(Get(made, "_image_index"));
        Destroy(made);
    }
    for (const double frame : frames) {
        EXPECT_EQ(frame, std::floor(frame));
        EXPECT_GE(frame, 0);
        EXPECT_LT(frame, 4);
    }
    EXPECT_GT(std::count(frames.begin(), frames.end(), frames[0]), 0);
    // With four equally likely frames, twenty blobs would all agree about once in 4^19 runs, so
    // equal extremes mean the start is not random.
    EXPECT_NE(*std::min_element(frames.begin(), frames.end()), *std::max_element(frames.begin(), frames.end()));
    // Only the volcano torch was made here; the other lights belong to the room and stay for later
    // tests.
    Destroy(volcano);
}

TEST_F(DecorationsTest, AFireflyAreaFillsItsRegionAndAddsOneAtItsInterval) {
    // Boxes end on their last pixel: 640 pixels across measure 639.
    EXPECT_NEAR(Get(First(kFireflyArea), "width"), 10, 1.0 / 64) << "the room's area is 640 pixels wide";
    // The numbers fit 300 / width fireflies at the start and one more each 150 / width ticks, both
    // rounded. Width 10 gives 30 and 15; width 4 gives 75 and 37.5, which becomes 38. A wider area
    // thus starts with fewer fireflies but adds them more often.
    const struct {
        double scale;
        size_t made;
        double interval;
    } kAreas[] = {{40, 30, 15}, {16, 75, 38}};
    for (const auto& a : kAreas) {
        SCOPED_TRACE(a.scale);
        // Counted anew for each row, so fireflies remaining from the row before do not matter.
        const size_t before = Count(kFirefly);
        const int area = Make(kFireflyArea, 32, 48, "{\"image_xscale\": " + std::to_string(a.scale) + "}");
        // One unit of width is 64 pixels, so the tolerance is exactly the one pixel the box lacks:
        // 639 / 64 = 9.984375, which is 1/64 below 10.
        EXPECT_NEAR(Get(area, "width"), a.scale / 4, 1.0 / 64);
        EXPECT_EQ(Count(kFirefly) - before, a.made);
        // An area adds a firefly when the tick modulo its interval is 1. For 15, the ticks 16, 31
        // and 1 leave 1 and spawn, while 15 leaves 0 and does not.
        for (const auto& [tick, spawns] : {std::pair{a.interval + 1, 1}, {a.interval, 0}, {2 * a.interval + 1, 1}, {1, 1}}) {
            Room().SetGlobal("game_tick", tick);
            const size_t was = Count(kFirefly);
            // Only this area is updated. A whole frame would also let the room's own area add
            // fireflies and upset the count.
            Update(area);
            EXPECT_EQ(Count(kFirefly) - was, size_t(spawns)) << tick;
        }
        Destroy(area);
    }
}

// A region with no width would divide by nothing, and one 20,000 pixels wide would count its ticks
// modulo 0: neither makes a firefly nor fails.
TEST_F(DecorationsTest, AnAreaTooNarrowOrTooWideMakesNoFireflies) {
    // At 16 pixels per unit of scale, 1250 is 20,000 pixels or a width of 312.5, and 150 / 312.5 =
    // 0.48 rounds to an interval of 0.
    for (const double scale : {0.0, 1250.0}) {
        SCOPED_TRACE(scale);
        const size_t before = Count(kFirefly), lines = Room().game.console().size();
        const int area = Make(kFireflyArea, 32, 48, "{\"image_xscale\": " + std::to_string(scale) + "}");
        // Tick 1 is one on which a working area does spawn, so an unchanged count shows that this
        // one holds back.
        Room().SetGlobal("game_tick", 1);
        Update(area);
        EXPECT_EQ(Count(kFirefly), before);
        // The count is compared before this frame, since the room's own area may spawn during it.
        Room().game.run(1);
        EXPECT_GT(Room().game.console().size(), lines) << "one line says why";
        EXPECT_FALSE(HasError());
        Destroy(area);
    }
}

TEST_F(DecorationsTest, AFireflyGrowsInHoldsAndShrinksAwayOverItsLifetime) {
    const int firefly = Make(kFirefly, 300, 100);
    // A known lifetime makes the ages below exact: growth for 30 updates, full size until 269,
    // then the way down.
    Set(firefly, "duration", 300);
    EXPECT_EQ(Get(firefly, "timer"), 0);
    EXPECT_EQ(Get(firefly, "image_xscale"), 0);
    for (int age = 1; age <= 300; ++age) {
        SCOPED_TRACE(age);
        Update(firefly);
        // The 300th update destroys the firefly, so its scale must not be read any more.
        if (age == 300) break;
        const double scale = Get(firefly, "image_xscale");
        // Age 15 gives 0.5 on the way in and age 284 gives (299 - 284) / 30 = 0.5 on the way out.
        // The checks are fatal so that one wrong curve does not report hundreds of times.
        if (age < 30) ASSERT_NEAR(scale, age / 30.0, 1e-6);
        else if (age < 270) ASSERT_NEAR(scale, 1, 1e-6);
        else ASSERT_NEAR(scale, (299 - age) / 30.0, 1e-6) << "shrinking from age 270 to nothing at 299";
    }
    EXPECT_FALSE(Exists(firefly));
}

TEST_F(DecorationsTest, AFlyDartsAwayFromThePlayerAndTurnsBackAtItsAreaEdge) {
    const int area = First(kFlyArea);
    ASSERT_NE(area, 0);
    EXPECT_EQ(Count(kFly), 4u) << "512 x 256 pixels hold round(4.096) flies";
    // Any other player would also be something to flee from; with these gone, only the one 20
    // pixels left of the fly sets its direction.
    for (const int player : Room().game.instances(PlayerRoom::kPlayer)) Destroy(player);
    const int player = Room().Create(300, 200);
    const int fly = Make(kFly, 320, 200);
    // A fly made by hand comes from no area, so it is given the room's one to keep to.
    Room().Call("variable_instance_set", {PlayerRoom::Num(fly), PlayerRoom::Text("area"), PlayerRoom::Num(area)});
    // Fixes the base speed at a value well below the speeds measured here.
    Set(fly, "base_spd", 0.2);
    Update(fly);
    // Positions are kept in single precision.
    EXPECT_NEAR(Get(fly, "x"), 321.9, 1e-4) << "straight away at 2 less the slowing";
    EXPECT_NEAR(Get(fly, "y"), 200, 1e-4);
    Destroy(player);
    // With the player gone nothing startles the fly again, and its dart loses 0.1 an update after
    // the first 1.9. Distance is compared instead of x, so a change of direction does not disturb
    // the result.
    for (const double speed : {1.8, 1.7, 1.6}) {
        const double x = Get(fly, "x"), y = Get(fly, "y");
        Update(fly);
        EXPECT_NEAR(std::hypot(Get(fly, "x") - x, Get(fly, "y") - y), speed, 1e-4);
    }
    // More than 5 pixels left of the area, heading further out: it turns round.
    Set(fly, "x", Get(area, "bbox_left") - 6);
    // Direction 180 points left, away from the area, so without a turn x would shrink.
    Set(fly, "dir", 180);
    const double x = Get(fly, "x");
    Update(fly);
    EXPECT_GT(Get(fly, "x"), x);
    Destroy(fly);

    // The counts fit one fly per 32,000 square pixels, rounded: 1600 x 800 gives 40, and 100 x 100
    // gives 0.31 and so none.
    const struct {
        double xscale, yscale;
        size_t flies;
    } kAreas[] = {{100, 50, 40}, {6.25, 6.25, 0}};
    for (const auto& a : kAreas) {
        const size_t before = Count(kFly);
        const int made = Make(kFlyArea, 0, 0,
                              "{\"image_xscale\": " + std::to_string(a.xscale) + ", \"image_yscale\": " +
                                  std::to_string(a.yscale) + "}");
        EXPECT_EQ(Count(kFly) - before, a.flies) << a.xscale;
        for (const int made_fly : Room().game.instances(kFly)) {
            // Each fly carries the id of its area, which picks out the ones made here and spares
            // the room's own.
            if (Get(made_fly, "area") == made) Destroy(made_fly);
        }
        Destroy(made);
    }
}

TEST_F(DecorationsTest, EyesBlinkOnceAndRestWhileGrassKeepsItsFrame) {
    const int eyes = Make(kEyes, 200, 100);
    EXPECT_EQ(Get(eyes, "timer"), 299);
    // The timer stands at 299, so with this duration the next update reaches 300 and starts the
    // blink. That update also draws the next duration, which is why it is checked as a range
    // afterwards.
    Set(eyes, "duration", 300);
    Update(eyes);
    EXPECT_EQ(Get(eyes, "_image_speed"), 1) << "the blink starts on the first update";
    EXPECT_EQ(Get(eyes, "timer"), 0);
    EXPECT_GE(Get(eyes, "duration"), 300);
    EXPECT_LE(Get(eyes, "duration"), 600);
    // The blink ends by itself within 60 frames, when the speed drops to 0 and the eyes rest on
    // frame 0.
    EXPECT_TRUE(Room().game.run_until([&] { return Get(eyes, "_image_speed") == 0; }, 60));
    EXPECT_EQ(Get(eyes, "_image_index"), 0);
    Destroy(eyes);

    for (const int grass : Room().game.instances(kGrass)) {
        const double frame = Get(grass, "image_index");
        EXPECT_EQ(Get(grass, "image_speed"), 0);
        Room().game.run(3);
        EXPECT_EQ(Get(grass, "image_index"), frame);
    }
    // Picks run from 0 to the frame count itself.
    double highest = 0;
    // With five equally likely picks, sixty tries miss the highest one about 1.5 times in a
    // million.
    for (int i = 0; i < 60; ++i) {
        const int grass = Make(kGrass, 100, 100);
        highest = std::max(highest, Get(grass, "image_index"));
        Destroy(grass);
    }
    EXPECT_EQ(highest, 4);
}

TEST_F(DecorationsTest, DirtBlocksBreakIntoTheirPiecesAndTheForestSpikePointsUp) {
    const struct {
        int object;
        double fragments, sprite;
    } kBlocks[] = {{970, 4, 599}, {971, 4, 200}, {972, 6, 599}, {973, 4, 60}};
    for (const auto& b : kBlocks) {
        const int block = Make(b.object, 200, 150);
        // Both values are read from the unbroken block, since they are set as soon as it exists.
        EXPECT_EQ(Get(block, "amount_fragments"), b.fragments) << b.object;
        EXPECT_EQ(Get(block, "fragment_sprites"), b.sprite) << b.object;
        Destroy(block);
    }
    const int spike = Make(kSpikeUp, 200, 150);
    EXPECT_EQ(Get(spike, "spike_angle"), 90);
    Destroy(spike);
}

TEST_F(DecorationsTest, ASignShowsItsPriceAndTheCauldronFrontItsLetterInThePlayfieldViewOnly) {
    const int sign = Make(kReaperSign, 200, 150), plain = Make(kSign, 100, 150);
    const int front = Make(kCauldronFront, 500, 250);
    double shown[8];
    // Corners() overwrites all eight visibilities, so they are saved here and restored after the
    // loop.
    for (int view = 0; view < 8; ++view) shown[view] = Room().Call("view_get_visible", {PlayerRoom::Num(view)}).Number();
    for (int view = 0; view < 5; ++view) {
        SCOPED_TRACE(view);
        const auto corners = Corners(view);
        const auto at = [&](float x, float y) {
            std::vector<size_t> found;
            for (size_t i = 0; i < corners.size(); ++i) {
                // Exact comparison works because the objects stand on whole pixels and their
                // offsets are whole numbers.
                if (corners[i] == std::pair{x, y}) found.push_back(i);
            }
            return found;
        };
        EXPECT_EQ(at(188, 120).size(), view == 3 ? 1u : 0u) << "frame 0 of the price 12 left of and 30 above the sign";
        // Pot and rim share their origin (16, 24); the letter is drawn between them.
        const std::vector<size_t> layers = at(484, 226);
        // Fatal, because the check below indexes both entries. The corner is the front's position
        // less the origin: 500 - 16 = 484 and 250 - 24 = 226.
        ASSERT_EQ(layers.size(), view == 3 ? 2u : 0u);
        if (view == 3) {
            EXPECT_EQ(layers[1] - layers[0], 2u) << "one quad, the letter, between pot and rim";
        }
    }
    for (int view = 0; view < 8; ++view) {
        Room().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(shown[view])});
    }
    EXPECT_FALSE(HasError()) << "a sign without a price draws its board alone";
    EXPECT_EQ(Get(plain, "sprite_price"), -4);
    EXPECT_EQ(Get(sign, "sprite_price"), 659);
    for (const int made : {sign, plain, front}) Destroy(made);
}

}  // namespace
