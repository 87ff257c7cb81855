// Droplets, splashes and the wall splash mask in the first level: droplets thrown by hand and
// stepped one tick at a time, splashes grown tick by tick, and masks built over tilemaps that the
// tests fill themselves.
#include "game/PlayerRoom.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kDroplet = 240, kPotionDroplet = 265, kSplash = 434, kControl = 194, kDrain = 56, kPotion = 353;
constexpr int kPotionSplashSprite = 272, kPotionMask = 407;

class SplashTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& R() { return *room_; }
    static double Of(int instance, const char* name) { return R().Get(instance, name); }
    static size_t Count(int object) { return R().game.instances(object).size(); }
    static void RemoveAll(int object) {
        for (int id : R().game.instances(object)) R().Call("instance_destroy", {PlayerRoom::Num(id)});
    }
    static void Splatter(int object, double x, double y, double count, double dirMin, double dirMax) {
        R().Call("scr_splatter", {PlayerRoom::Num(object), PlayerRoom::Num(x), PlayerRoom::Num(y), PlayerRoom::Num(count),
                                  PlayerRoom::Num(3), PlayerRoom::Num(5), PlayerRoom::Num(dirMin), PlayerRoom::Num(dirMax),
                                  PlayerRoom::Num(0.5), PlayerRoom::Num(1), PlayerRoom::Num(255)});
    }
    static void Tick(int instance) { R().CallAs(instance, "event_user", {PlayerRoom::Num(2)}); }
    static bool Exists(int instance) { return R().Call("instance_exists", {PlayerRoom::Num(instance)}).Number() == 1; }
    static bool Wall(double x, double y) {
        // Asked as a droplet, whose box the collision test uses.
        const int probe = R().Create(0, 0, kDroplet, "Pixelate_Back");
        const bool wall = R().CallAs(probe, "scr_has_collision", {PlayerRoom::Num(x), PlayerRoom::Num(y)}).Number() == 1 &&
                          R().CallAs(probe, "scr_has_collision_lava", {PlayerRoom::Num(x), PlayerRoom::Num(y)}).Number() != 1;
        R().Call("instance_destroy", {PlayerRoom::Num(probe)});
        return wall;
    }
    // A point of wall with open air straight above it, found from the room's floor upward.
    static std::pair<double, double> WallUnderAir() {
        for (double x = 40; x < 600; x += 16) {
            for (double y = 8; y < 352; y += 4) {
                if (!Wall(x, y - 8) && Wall(x, y)) return {x, y};
            }
        }
        ADD_FAILURE() << "no wall in the room";
        return {0, 0};
    }
    // A droplet placed above the point, falling onto it in one tick.
    static int DropletOnto(double x, double y) {
        const int droplet = R().Create(x, y - 6, kDroplet, "Pixelate_Back");
        R().Set(droplet, "vsp", 6);
        R().Set(droplet, "image_blend", 255);
        return droplet;
    }
};

TEST_F(SplashTest, OnlyWholeDropletsAreThrown) {
    const std::pair<double, size_t> kCases[] = {{0, 0}, {-1, 0}, {0.9, 0}, {2.7, 2}, {100, 100}};
    for (const auto& [count, made] : kCases) {
        SCOPED_TRACE(count);
        RemoveAll(kDroplet);
        Splatter(kDroplet, 300, 100, count, 0, 360);
        EXPECT_EQ(Count(kDroplet), made);
    }
    RemoveAll(kDroplet);
}

TEST_F(SplashTest, DropletsThrownUpwardsRiseThenFallBack) {
    RemoveAll(kDroplet);
    Splatter(kDroplet, 300, 60, 10, 70, 110);
    for (int id : R().game.instances(kDroplet)) {
        const double vsp = Of(id, "vsp");
        EXPECT_LT(vsp, 0);
        EXPECT_GE(Of(id, "image_xscale"), 0.5);
        EXPECT_EQ(Of(id, "image_xscale"), Of(id, "image_yscale"));
        EXPECT_EQ(Of(id, "image_blend"), 255);
        R().Set(id, "hsp", 0);
        // Kept in the air, so that only gravity acts.
        R().Set(id, "y", -1000);
        std::vector<double> speeds;
        for (int t = 0; t < 60; ++t) {
            Tick(id);
            speeds.push_back(Of(id, "vsp"));
        }
        EXPECT_NEAR(speeds[0], vsp + 0.2 * R().game.global("grav").Number(), 1e-9);
        EXPECT_EQ(speeds.back(), 6) << "falls at most at its top speed";
    }
    RemoveAll(kDroplet);
}

TEST_F(SplashTest, ADropletThatReachesAWallBecomesASplashOfItsColourThatTick) {
    RemoveAll(kSplash);
    const auto [x, y] = WallUnderAir();
    const int droplet = DropletOnto(x, y);
    Tick(droplet);
    EXPECT_FALSE(Exists(droplet));
    const std::vector<int> splashes = R().game.instances(kSplash);
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(Of(splashes[0], "x"), x);
    EXPECT_EQ(Of(splashes[0], "y"), y);
    EXPECT_EQ(Of(splashes[0], "image_blend"), 255);
    EXPECT_EQ(Of(splashes[0], "scale"), 0.2);
    // Every control of the room lists it.
    for (int control : R().game.instances(kControl)) {
        const Value list = R().game.var(control, "list_splashes");
        const double size = R().Call("ds_list_size", {list}).Number();
        ASSERT_GE(size, 1);
        EXPECT_EQ(R().Call("ds_list_find_value", {list, PlayerRoom::Num(size - 1)}).Number(), splashes[0]);
    }
    const double kScales[] = {0.36, 0.488, 0.5904, 0.67232};
    for (double scale : kScales) {
        Tick(splashes[0]);
        EXPECT_NEAR(Of(splashes[0], "scale"), scale, 1e-9);
    }
    RemoveAll(kSplash);
}

TEST_F(SplashTest, WhatRemovesADropletComesBeforeTheWall) {
    RemoveAll(kSplash);
    const auto [x, y] = WallUnderAir();
    const int drain = R().Create(x, y, kDrain, "Main");
    R().Set(drain, "mask_index", kPotionMask);
    const int droplet = DropletOnto(x, y);
    Tick(droplet);
    EXPECT_FALSE(Exists(droplet));
    EXPECT_EQ(Count(kSplash), 0u);
    R().Call("instance_destroy", {PlayerRoom::Num(drain)});
}

TEST_F(SplashTest, AburstPotionLeavesAHalfSizedSplashAndDropletsOfItsColour) {
    RemoveAll(kSplash);
    RemoveAll(kPotionDroplet);
    const int potion = R().Create(300, 100, kPotion, "Objects_Front");
    R().CallAs(potion, "event_user", {PlayerRoom::Num(4)});
    const double colour = Of(potion, "color_puddle"), amount = Of(potion, "amount_splashes");
    R().Call("instance_destroy", {PlayerRoom::Num(potion)});
    const std::vector<int> splashes = R().game.instances(kSplash);
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(Of(splashes[0], "sprite_index"), kPotionSplashSprite);
    EXPECT_EQ(Of(splashes[0], "scale"), 0.5);
    EXPECT_EQ(Of(splashes[0], "image_blend"), colour);
    const std::vector<int> droplets = R().game.instances(kPotionDroplet);
    EXPECT_EQ(double(droplets.size()), amount);
    for (int id : droplets) EXPECT_EQ(Of(id, "image_blend"), colour);
    RemoveAll(kSplash);
    RemoveAll(kPotionDroplet);
}

// The control's surfaces are made at the window's size and made again when the scale changes it.
TEST_F(SplashTest, TheControlsSurfacesFollowTheWindowSize) {
    const std::vector<int> controls = R().game.instances(kControl);
    ASSERT_FALSE(controls.empty());
    const auto widthOf = [&](const char* surface) {
        return R().Call("surface_get_width", {R().game.var(controls[0], surface)}).Number();
    };
    R().game.run(1);
    for (const char* surface : {"surf_mask", "surf_splash", "surf_final"}) EXPECT_EQ(widthOf(surface), 640) << surface;
    R().Call("scr_change_setting_scale", {PlayerRoom::Num(2)});
    R().game.run(2);
    for (const char* surface : {"surf_mask", "surf_splash", "surf_final"}) EXPECT_EQ(widthOf(surface), 1280) << surface;
    R().Call("scr_change_setting_scale", {PlayerRoom::Num(1)});
    R().game.run(2);
    EXPECT_EQ(widthOf("surf_final"), 640);
}

// A control built over a tilemap of the room's size holding only the wall cells given.
class SplashMaskTest : public SplashTest {
protected:
    using Rect = std::array<double, 4>;
    static std::vector<Rect> MaskOf(const std::vector<std::pair<int, int>>& cells) {
        PlayerRoom& r = R();
        // The first level is 640 x 360: 40 x 23 cells, the last row partial.
        const int columns = 40, rows = 23;
        const Value layer = r.Call("layer_create", {PlayerRoom::Num(500)});
        const Value tileset = r.Call("tilemap_get_tileset", {r.game.global("walls")});
        const Value map = r.Call("layer_tilemap_create", {layer, PlayerRoom::Num(0), PlayerRoom::Num(0), tileset,
                                                          PlayerRoom::Num(columns), PlayerRoom::Num(rows)});
        for (const auto& [i, j] : cells) r.Call("tilemap_set", {map, PlayerRoom::Num(1), PlayerRoom::Num(i), PlayerRoom::Num(j)});
        const int control = r.Create(0, 0, kControl, "Main");
        r.Call("variable_instance_set", {PlayerRoom::Num(control), PlayerRoom::Text("layer_walls"), map});
        const size_t logged = r.game.console().size();
        r.CallAs(control, "event_user", {PlayerRoom::Num(0)});
        size_t lines = 0;
        for (size_t i = logged; i < r.game.console().size(); ++i) lines += r.game.console()[i].starts_with("Generated mask in ");
        EXPECT_EQ(lines, 1u);
        const Value list = r.game.var(control, "list_masktiles");
        std::vector<Rect> rects;
        for (int n = 0; n < int(r.Call("ds_list_size", {list}).Number()); ++n) {
            const Value rect = r.Call("ds_list_find_value", {list, PlayerRoom::Num(n)});
            Rect out{};
            for (int k = 0; k < 4; ++k) out[k] = r.Call("array_get", {rect, PlayerRoom::Num(k)}).Number();
            rects.push_back(out);
        }
        r.Call("instance_destroy", {PlayerRoom::Num(control)});
        r.Call("layer_destroy", {layer});
        return rects;
    }
};

TEST_F(SplashMaskTest, WallCellsMergeIntoRectanglesColumnsFirst) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        std::vector<Rect> mask;
    } kCases[] = {
        {"a 3 x 2 block", {{4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}, {{4, 5, 2, 1}}},
        {"an L", {{4, 5}, {5, 5}, {6, 5}, {4, 6}}, {{4, 5, 2, 0}, {4, 6, 0, 0}}},
        {"a column of 4", {{7, 2}, {7, 3}, {7, 4}, {7, 5}}, {{7, 2, 0, 3}}},
        {"a column with a gap", {{7, 2}, {7, 4}}, {{7, 2, 0, 0}, {7, 4, 0, 0}}},
        {"no wall", {}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MaskOf(c.cells), c.mask);
    }
}

// Rectangles added by hand to the room's own mask, placed against the camera: one
// ending exactly at its left edge, one starting exactly at its right edge, one straddling the left
// edge. Only the last is painted, and only while the gameplay view draws.
TEST_F(SplashTest, TheMaskPaintsOnlyRectanglesInTheCameraInTheGameplayView) {
    const std::vector<int> controls = R().game.instances(kControl);
    ASSERT_FALSE(controls.empty());
    const Value list = R().game.var(controls[0], "list_masktiles");
    const size_t before = size_t(R().Call("ds_list_size", {list}).Number());
    // In cells, from the camera's corner once it has come to rest; the third is two cells wide.
    R().game.run(60);
    const double camX = R().game.global("cam_x_corner").Number(), camY = R().game.global("cam_y_corner").Number();
    const double left = (camX - 16) / 16, right = (camX + 640) / 16, top = camY / 16;
    for (const std::array<double, 4>& rect : {std::array<double, 4>{left, top + 5, 0, 0}, {right, top + 7.25, 0, 0}, {left, top + 6, 1, 0}}) {
        const Value array = R().Call("array_create", {PlayerRoom::Num(0)});
        for (double v : rect) R().Call("array_push", {array, PlayerRoom::Num(v)});
        R().Call("ds_list_add", {list, array});
    }
    // Whether a frame drawing only the given view puts a vertex at (x, y).
    const auto paints = [&](int shownView, double x, double y) {
        for (int view = 0; view < 8; ++view) R().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(view == shownView)});
        BatchCapture capture;
        R().game.run(1);
        bool found = false;
        for (const CapturedBatch& batch : capture.Take()) {
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured v = batch.At<VertexTextured>(i);
                found |= std::fabs(v.x - x) < 0.01 && std::fabs(v.y - y) < 0.01;
            }
        }
        for (int view = 0; view < 8; ++view) R().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(1)});
        return found;
    };
    constexpr int kGameplayView = 3, kUnlitView = 4;
    EXPECT_TRUE(paints(kGameplayView, -16, 96));
    EXPECT_FALSE(paints(kGameplayView, -16, 80));
    EXPECT_FALSE(paints(kGameplayView, 640, 116));
    EXPECT_FALSE(paints(kUnlitView, -16, 96));
    while (size_t(R().Call("ds_list_size", {list}).Number()) > before) {
        R().Call("ds_list_delete", {list, PlayerRoom::Num(double(before))});
    }
}

}  // namespace

namespace {

// The first level a few ticks after the player walked into its lava gap: the death's droplets
// splashed red on the wall tiles only, and the timers outlined in the corner.
TEST(SplashLookTest, ADeathInTheLavaGapSplashesTheWallsRed) {
    PlayerRoom level("frame 4 hold D 600\n");
    ASSERT_TRUE(level.Enter());
    for (const char* setting : {"enable_game_timer", "enable_level_timer", "enable_death_counter"}) level.SetGlobal(setting, 1);
    ASSERT_TRUE(level.game.run_until([&] { return level.game.global("death").Number() != 0; }, 400));
    level.game.run(12);
    EXPECT_GT(level.game.instances(kSplash).size(), 0u);
    level.Call("screen_save", {PlayerRoom::Text("death_splash.png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + "death_splash.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_18_death_splash"));
}

}  // namespace

namespace {

constexpr int kFog = 610, kCameraZone = 389, kUnlitView = 4;

class FogTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& R() { return *room_; }
    static void RemoveAll(int object) {
        for (int id : R().game.instances(object)) R().Call("instance_destroy", {PlayerRoom::Num(id)});
    }
    // The x of every corner one frame draws on the fog band's top row in the unlit view.
    static std::set<float> TopCorners(double y) {
        for (int view = 0; view < 8; ++view) R().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(view == kUnlitView)});
        BatchCapture capture;
        R().game.run(1);
        std::set<float> xs;
        for (const CapturedBatch& batch : capture.Take()) {
            if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured v = batch.At<VertexTextured>(i);
                if (std::fabs(v.y - y) < 0.01) xs.insert(v.x);
            }
        }
        for (int view = 0; view < 8; ++view) R().Call("view_set_visible", {PlayerRoom::Num(view), PlayerRoom::Num(1)});
        return xs;
    }
};

TEST_F(FogTest, WithoutACameraZoneTheFogRemovesItself) {
    RemoveAll(kCameraZone);
    const int fog = R().Create(0, 0, kFog, "Main");
    EXPECT_EQ(R().Call("instance_exists", {PlayerRoom::Num(fog)}).Number(), 0);
}

// The first level is 640 wide: seven copies of the 128-pixel band, starting within
// one band's width left of the room and ending past its right edge, whatever the camera term.
TEST_F(FogTest, TheBandCoversTheRoomUnderTheFirstCameraZone) {
    RemoveAll(kCameraZone);
    const int zone = R().Create(0, 0, kCameraZone, "Main");
    R().Set(zone, "image_yscale", 10);  // 16 x 160: its last row is 159
    const int fog = R().Create(0, 0, kFog, "Main");
    ASSERT_EQ(R().Call("instance_exists", {PlayerRoom::Num(fog)}).Number(), 1);
    EXPECT_EQ(R().Get(fog, "y"), 160);  // the band's bottom edge: its top row is 32 pixels higher
    for (const double tick : {0.0, -1000.0, 333.0}) {
        SCOPED_TRACE(tick);
        R().SetGlobal("level_tick", tick);
        R().SetGlobal("freeze_time", 1);
        const std::set<float> xs = TopCorners(128);
        // Copies wholly outside the camera are not drawn at all; the first drawn starts at or left of
        // the room's edge.
        ASSERT_FALSE(xs.empty());
        EXPECT_GT(*xs.begin(), -128.01) << *xs.begin();
        EXPECT_LE(*xs.begin(), 0);
        EXPECT_GE(*xs.rbegin(), 512);
    }
    R().SetGlobal("freeze_time", 0);
    RemoveAll(kFog);
    RemoveAll(kCameraZone);
}

}  // namespace
