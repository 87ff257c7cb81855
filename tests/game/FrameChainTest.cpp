// Every frame drawn through the game's own surfaces: the nine surfaces that Pre-Draw makes, the
// world's backgrounds and foregrounds drawn in their views, and the post-draw chain read back
// from what reaches the vertex batch.
#include "game/CapturedQuads.h"
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kDrawPhase = 8, kDrawBegin = 72, kPostDraw = 77;

class FrameChainTest : public SharedPlayerRoomTest {
protected:
    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    static int Manager() { return int(room_->game.global("manager").Number()); }
    static double Field(const char* name) { return room_->Get(Manager(), name); }
    static Value AsManager(const char* script, std::initializer_list<Value> args = {}) {
        return room_->CallAs(Manager(), script, args);
    }
    static double View(int view) { return Call("view_get_surface_id", {Num(view)}).Number(); }
    // The list variable of the manager set to the one entry, made as the room set-up makes it.
    static void SetPictures(const char* list, std::initializer_list<Value> fields) {
        const Value entries = Call("array_create", {Num(0)});
        if (fields.size() > 0) Call("array_push", {entries, Call("scr_create_background", fields)});
        Call("variable_instance_set", {Num(Manager()), PlayerRoom::Text(list), entries});
    }
    static std::vector<Quad> PostDraw() {
        BatchCapture capture;
        AsManager("event_perform", {Num(kDrawPhase), Num(kPostDraw)});
        return Quads(capture);
    }
};

TEST_F(FrameChainTest, PreDrawMakesTheNineSurfacesAndARoomChangeRemakesTheRoomsOwn) {
    struct Surface {
        const char* what;
        double id, width, height;
    };
    room_->game.run(1);
    // At scale 1 the window's size, view 5's, is the drawing size.
    ASSERT_EQ(room_->game.global("window_width").Number(), 640);
    ASSERT_EQ(room_->game.global("window_height").Number(), 360);
    const auto surfaces = [] {
        std::vector<Surface> all;
        for (int view = 0; view < 7; ++view) all.push_back({"view", View(view), 640, 360});
        all.push_back({"background effects", room_->game.global("surf_background_effects").Number(), 640, 360});
        all.push_back({"high resolution", Field("surf_high_res"), 2560, 1440});
        return all;
    };
    const std::vector<Surface> before = surfaces();
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(testing::Message() << before[i].what << " " << i);
        ASSERT_EQ(Call("surface_exists", {Num(before[i].id)}).Number(), 1);
        EXPECT_EQ(Call("surface_get_width", {Num(before[i].id)}).Number(), before[i].width);
        EXPECT_EQ(Call("surface_get_height", {Num(before[i].id)}).Number(), before[i].height);
    }
    // Surfaces made between the room's end and the next Pre-Draw take ids the old views held;
    // one kept across the change shows the ids are not simply reused.
    const double held = Call("surface_create", {Num(8), Num(8)}).Number();
    room_->game.goto_room(27);
    room_->game.run(2);
    ASSERT_EQ(room_->game.room(), 27);
    const std::vector<Surface> after = surfaces();
    for (int view = 0; view < 5; ++view) {
        SCOPED_TRACE(view);
        EXPECT_NE(after[view].id, before[view].id) << "made again";
        EXPECT_NE(after[view].id, held);
    }
    for (size_t i = 5; i < after.size(); ++i) EXPECT_EQ(after[i].id, before[i].id) << "kept: " << i;
    Call("surface_free", {Num(held)});
    room_->game.goto_room(PlayerRoom::kFirstLevel);
    room_->game.run(2);
    ASSERT_EQ(room_->game.room(), PlayerRoom::kFirstLevel);
}

// View 0 starts in blend mode 0 and draws the world's backdrop, 640 x 352 bricks, tiled over the
// area in sight; a full frame draws each tile once, in that view alone.
TEST_F(FrameChainTest, TheBackdropIsDrawnInViewZeroAlone) {
    Call("gpu_push_state");
    Call("gpu_set_blendmode", {Num(1)});
    std::vector<Quad> quads;
    {
        BatchCapture capture;
        AsManager("event_perform", {Num(kDrawPhase), Num(kDrawBegin)});
        quads = Quads(capture);
    }
    const Value factors = Call("gpu_get_blendmode_ext_sepalpha");
    std::vector<double> numbers;
    for (int i = 0; i < 4; ++i) numbers.push_back(Call("array_get", {factors, Num(i)}).Number());
    EXPECT_EQ(numbers, (std::vector<double>{5, 6, 2, 6}));
    Call("gpu_pop_state");
    const auto isBrick = [](const Quad& q) { return q.Width() == 640 && q.Height() == 352; };
    EXPECT_GT(std::count_if(quads.begin(), quads.end(), isBrick), 0);

    BatchCapture capture;
    room_->game.run(1);
    std::vector<std::array<float, 2>> corners;
    for (const Quad& q : Quads(capture)) {
        if (isBrick(q)) corners.push_back({q.left, q.top});
    }
    ASSERT_FALSE(corners.empty());
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end()) << "no tile drawn twice";
}

TEST_F(FrameChainTest, ListsDrawTheirEntriesWithParallaxDriftAndFrames) {
    const double savedTick = room_->game.global("level_tick").Number();
    const double savedX = room_->game.global("cam_x_bg").Number(), savedY = room_->game.global("cam_y_bg").Number();
    const auto draw = [](const char* script, double tick) {
        room_->SetGlobal("level_tick", tick);
        BatchCapture capture;
        AsManager(script);
        return Quads(capture);
    };
    room_->SetGlobal("cam_x_bg", 100);
    room_->SetGlobal("cam_y_bg", 50);

    // The fog drifts 0.2 pixels a tick and follows half the camera's x, and not its y.
    SetPictures("foregrounds", {Num(541), Num(1), Num(1), Num(0.5), Num(0), Num(0), Num(0), Num(0.2), Num(0)});
    const std::vector<Quad> fog = draw("scr_draw_foreground_internal", 600);
    ASSERT_FALSE(fog.empty());
    for (const Quad& q : fog) {
        EXPECT_EQ(std::fmod(q.left - 170 + 6400, 640), 0) << q.left;
        EXPECT_EQ(std::fmod(q.top + 3600, 360), 0) << q.top;
    }

    // Four frames at 0.1 a tick: frame 1 from tick 10, frame 0 again after the last.
    SetPictures("backgrounds", {Num(39), Num(1), Num(1), Num(1), Num(1), Num(0), Num(0), Num(0), Num(0.1)});
    const auto frameAt = [&](double tick) {
        const std::vector<Quad> quads = draw("scr_draw_background_internal", tick);
        EXPECT_FALSE(quads.empty());
        return quads.empty() ? std::array<float, 2>{-1, -1} : std::array<float, 2>{quads[0].u, quads[0].v};
    };
    const auto first = frameAt(0);
    EXPECT_EQ(frameAt(9), first);
    EXPECT_NE(frameAt(10), first);
    EXPECT_NE(frameAt(20), frameAt(10));
    EXPECT_EQ(frameAt(45), first) << "wrapped after frame 3";

    // Empty lists draw nothing.
    SetPictures("backgrounds", {});
    SetPictures("foregrounds", {});
    EXPECT_TRUE(draw("scr_draw_background_internal", 0).empty());
    EXPECT_TRUE(draw("scr_draw_foreground_internal", 0).empty());

    SetPictures("backgrounds", {Num(351), Num(1), Num(1), Num(1), Num(1), Num(0), Num(0), Num(0), Num(0)});
    room_->SetGlobal("level_tick", savedTick);
    room_->SetGlobal("cam_x_bg", savedX);
    room_->SetGlobal("cam_y_bg", savedY);
}

// The post-draw chain, alone: its surfaces drawn, the blur only with steps, the darkening only
// with an alpha, the secret-level passes never in a hub, and the output scaled by the zoom.
TEST_F(FrameChainTest, PostDrawRunsThePassesTheStateAsksFor) {
    const auto surfaceDraws = [](const std::vector<Quad>& quads) {
        return std::count_if(quads.begin(), quads.end(), [](const Quad& q) { return q.Width() == 640; });
    };
    const auto darkening = [](const std::vector<Quad>& quads) {
        return std::count_if(quads.begin(), quads.end(), [](const Quad& q) { return (q.colour & 0xffffff) == 0; });
    };
    room_->game.run(1);  // the frame's surfaces, which Pre-Draw makes
    ASSERT_EQ(Field("blur_steps"), 0);
    ASSERT_EQ(Field("darken_alpha"), 0);
    // Lights, background effects, views 2, 6, 3 and 4, the distortion, the final copy, the output.
    const std::vector<Quad> plain = PostDraw();
    EXPECT_EQ(surfaceDraws(plain), 9);
    EXPECT_EQ(darkening(plain), 0);

    Call("scr_screen_blur", {Num(4), Num(2)});
    EXPECT_EQ(surfaceDraws(PostDraw()), 11) << "two blur passes";
    Call("scr_screen_blur", {Num(0), Num(0)});

    Call("scr_screen_darken", {Num(0.5)});
    const std::vector<Quad> dark = PostDraw();
    ASSERT_EQ(darkening(dark), 1);
    const Quad& shade = *std::find_if(dark.begin(), dark.end(), [](const Quad& q) { return (q.colour & 0xffffff) == 0; });
    EXPECT_NEAR(double(shade.colour >> 24), 127.5, 0.5);
    EXPECT_EQ(shade.left, room_->game.global("cam_x_corner").Number());
    EXPECT_EQ(shade.Width(), 640) << "the window's size at scale 1";
    EXPECT_EQ(shade.Height(), 360);
    Call("scr_screen_darken", {Num(0)});

    // A secret level lights view 3 and pulses; a hub does neither, though its level reads as secret.
    const Value level = Call("variable_instance_get", {Num(Manager()), PlayerRoom::Text("current_level")});
    Call("variable_instance_set", {Num(Manager()), PlayerRoom::Text("current_level"), PlayerRoom::Text("A")});
    EXPECT_EQ(surfaceDraws(PostDraw()), 11);
    const double hub = room_->game.global("is_hub").Number();
    room_->SetGlobal("is_hub", 1);
    EXPECT_EQ(surfaceDraws(PostDraw()), 9);
    room_->SetGlobal("is_hub", hub);
    Call("variable_instance_set", {Num(Manager()), PlayerRoom::Text("current_level"), level});

    // The output is the last surface drawn; a camera without a target leaves the zoom at 0, and
    // the frame is then drawn unscaled.
    const double zoom = room_->game.global("zoom").Number();
    const struct {
        double zoom, width, height;
    } kZooms[] = {{1, 640, 360}, {0.5, 1280, 720}, {0, 640, 360}};
    for (const auto& z : kZooms) {
        SCOPED_TRACE(z.zoom);
        room_->SetGlobal("zoom", z.zoom);
        const std::vector<Quad> quads = PostDraw();
        ASSERT_FALSE(quads.empty());
        EXPECT_EQ(quads.back().Width(), z.width);
        EXPECT_EQ(quads.back().Height(), z.height);
        EXPECT_EQ(quads.back().left, room_->game.global("cam_x_corner").Number());
    }
    room_->SetGlobal("zoom", zoom);
}

// Walking and throwing through 600 frames of the first level, every frame through the chain.
TEST(FrameChainPlayTest, SixHundredFramesOfPlayRunWithoutAnError) {
    Level level("frame 5 hold D 120\nframe 130 click 500 150\nframe 200 hold A 60\nframe 300 click 100 100\n"
                "frame 320 press VK_SPACE\nframe 400 hold D 100\nframe 520 click 600 300\n");
    ASSERT_TRUE(level.entered);
    EXPECT_EQ(level.game.run(600), 600);
    EXPECT_EQ(level.game.room(), PlayerRoom::kFirstLevel);
    EXPECT_FALSE(level.game.printed_error());
}

// At twice the drawing size the frame is the same picture, doubled.
TEST(FrameChainPlayTest, AtScaleTwoTheFrameFillsTheWindow) {
    harness::GameHarness game{
        harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"2\"\r\n"}})};
    ASSERT_TRUE(game.boot());
    PlayerRoom::FixSeed(game);
    game.goto_room(PlayerRoom::kFirstLevel);
    game.run(1);
    PlayerRoom::LiftOpeningWipe(game);
    game.run(1);
    ASSERT_EQ(game.room(), PlayerRoom::kFirstLevel);
    game.call("screen_save", {Value::Of(std::string("scale_2.png"))});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game.saveArea() + "scale_2.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_18_scale_2"));
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);
    // Every other pixel of every other row is the frame at scale 1.
    testimage::Image halved{640, 360, std::vector<uint8_t>(size_t(640) * 360 * 4)};
    for (uint32_t y = 0; y < 360; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            std::copy_n(&image.rgba[(size_t(2 * y) * 1280 + 2 * x) * 4], 4, &halved.rgba[(size_t(y) * 640 + x) * 4]);
        }
    }
    EXPECT_TRUE(testimage::MatchesGolden(halved, "game_room_18"));
}

}  // namespace
