// The heads-up display in the first level, read from what one frame hands to the vertex batch:
// the level-name box, the bars behind the timers and the death counter, and a slot whose counters
// hold texts.
#include "game/PlayerRoom.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using harness::Value;

constexpr int kSlotTotalTime = 2, kSlotDeaths = 3, kSlotSouls = 5;

class HudTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& R() { return *room_; }
    void SetUp() override {
        SharedPlayerRoomTest::SetUp();
        for (const char* setting : {"enable_game_timer", "enable_level_timer", "enable_death_counter", "show_level_name_box"}) {
            R().SetGlobal(setting, 1);
        }
        R().SetGlobal("same_level", 0);
        R().SetGlobal("level_tick", 10);
        Slot(kSlotTotalTime, 60);
        Slot(kSlotDeaths, 0);
    }
    static void Slot(int field, const Value& value) { R().Call("array_set", {R().game.global("savefile"), PlayerRoom::Num(field), value}); }
    static void Slot(int field, double value) { Slot(field, PlayerRoom::Num(value)); }
    // Whether one frame draws a vertex at (x, y), coloured or textured.
    static bool DrawsAt(double x, double y) {
        BatchCapture capture;
        R().game.run(1);
        for (const CapturedBatch& batch : capture.Take()) {
            for (int32_t i = 0; i < batch.count; ++i) {
                float vx = 0, vy = 0;
                if (batch.format == VERTEX_FORMAT_TEXTURED) {
                    const VertexTextured v = batch.At<VertexTextured>(i);
                    vx = v.x, vy = v.y;
                } else if (batch.format == VERTEX_FORMAT_COLOUR) {
                    const VertexColour v = batch.At<VertexColour>(i);
                    vx = v.x, vy = v.y;
                } else {
                    break;
                }
                if (std::fabs(vx - x) < 0.01 && std::fabs(vy - y) < 0.01) return true;
            }
        }
        return false;
    }
};

TEST_F(HudTest, TheNameBoxShowsOnlyAtTheStartOfAFirstEntry) {
    const struct {
        const char* what;
        const char* global;
        double value;
        bool shown;
    } kCases[] = {
        {"first entry", "level_tick", 10, true},
        {"tick 179", "level_tick", 178, true},
        {"tick 180", "level_tick", 180, false},
        {"re-entered", "same_level", 1, false},
        {"paused", "pause", 1, false},
        {"setting off", "show_level_name_box", 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        R().SetGlobal(c.global, c.value);
        EXPECT_EQ(DrawsAt(120, 5), c.shown);
        R().SetGlobal("pause", 0);
    }
}

TEST_F(HudTest, TheBarsMoveRightWithTheWidthOfTheirNumbers) {
    const struct {
        const char* what;
        int field;
        double value;
        double x, y;
    } kCases[] = {
        {"12,345 deaths", kSlotDeaths, 12345, -86, 40},
        {"7 deaths", kSlotDeaths, 7, -122, 40},
        {"below an hour", kSlotTotalTime, 60, -76, 16},
        {"two hours", kSlotTotalTime, 2 * 3600 * 60, -64, 16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Slot(c.field, c.value);
        EXPECT_TRUE(DrawsAt(c.x, c.y));
    }
}

// Vertices one frame draws on row y left of the screen's edge, where only the HUD's bars reach.
size_t BarCornersOnRow(PlayerRoom& room, double y) {
    BatchCapture capture;
    room.game.run(1);
    size_t corners = 0;
    for (const CapturedBatch& batch : capture.Take()) {
        if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
        for (int32_t i = 0; i < batch.count; ++i) {
            const VertexTextured v = batch.At<VertexTextured>(i);
            corners += std::fabs(v.y - y) < 0.01 && v.x < 0;
        }
    }
    return corners;
}

TEST_F(HudTest, TimersAndCountersFollowTheirSettingsAndTheGameState) {
    const int manager = int(R().game.global("manager").Number());
    const struct {
        const char* what;
        const char* global;
        double value;
        bool timerBar;
    } kCases[] = {
        {"both timers", "enable_game_timer", 1, true},
        {"only the game timer", "enable_level_timer", 0, false},
        {"only the level timer", "enable_game_timer", 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        R().SetGlobal(c.global, c.value);
        EXPECT_EQ(DrawsAt(-76, 16), c.timerBar);
    }
    // Outside play nothing of the corner draws, the name box still does.
    SetUp();
    R().Set(manager, "game_state_current", 0);
    EXPECT_FALSE(DrawsAt(-76, 16));
    R().Set(manager, "game_state_current", 1);

    // Slid in, the secret-key row (its bar's top at y 85) shows only once a key is held.
    R().SetGlobal("secret_key_counter", 1);
    R().game.run(15);
    for (const double keys : {0.0, 2.0}) {
        SCOPED_TRACE(keys);
        SetUp();
        Slot(6, keys);
        EXPECT_EQ(BarCornersOnRow(R(), 85) > 0, keys != 0);
    }
    R().SetGlobal("secret_key_counter", 0);
    R().game.run(15);
}

// The pause screen shows the counters: each slides in from 60 pixels left over 15 steps and overshoots once.
TEST_F(HudTest, AShownSoulCounterSlidesInAndOvershootsOnce) {
    const int manager = int(R().game.global("manager").Number());
    const auto offset = [&] { return R().Get(manager, "soul_counter_x") - R().Get(manager, "soul_counter_distance"); };
    ASSERT_EQ(offset(), -60);
    R().SetGlobal("soul_counter", 1);
    std::vector<double> offsets;
    for (int step = 0; step < 15; ++step) {
        R().game.run(1);
        offsets.push_back(offset());
    }
    EXPECT_GT(offsets.front(), -60);
    EXPECT_NEAR(offsets.back(), 0, 1e-9);
    int crossings = 0;
    for (size_t i = 1; i < offsets.size(); ++i) crossings += offsets[i - 1] < 0 && offsets[i] >= 0;
    EXPECT_EQ(crossings, 1);
    EXPECT_GT(*std::max_element(offsets.begin(), offsets.end()), 0);
    R().SetGlobal("soul_counter", 0);
    R().game.run(15);
    EXPECT_EQ(offset(), -60);
}

// A damaged slot is mended as it loads, so its counters reach the display as numbers.
TEST_F(HudTest, ASlotSavedWithTextsInItsCountersStillDraws) {
    R().Call("variable_global_set", {PlayerRoom::Text("savefile_current"), PlayerRoom::Text("1")});
    R().Call("scr_new_savefile");
    Slot(kSlotDeaths, PlayerRoom::Text("many"));
    Slot(kSlotSouls, PlayerRoom::Text("x"));
    R().Call("scr_save_savefile");
    R().Call("scr_load_savefile");
    R().game.run(2);
    EXPECT_TRUE(R().game.running());
    for (const std::string& line : R().game.console()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    for (int field : {kSlotDeaths, kSlotSouls}) {
        EXPECT_FALSE(R().Call("array_get", {R().game.global("savefile"), PlayerRoom::Num(field)}).IsString());
    }
}

}  // namespace
