// The game's draw-state scripts, read back through the runner's render-state readers and what
// reaches the vertex batch: the four blend modes, colours handed to a shader, the two phases of a
// masked draw, and sprites rotated about a pivot.
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kEdgeColourShader = 15;
constexpr int kSprite = 505;  // 16 x 24

class DrawStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        room_ = std::make_unique<PlayerRoom>();
        ASSERT_TRUE(room_->Enter());
    }
    static void TearDownTestSuite() { room_.reset(); }
    // Every test leaves the render state as it found it.
    void SetUp() override {
        ASSERT_NE(room_, nullptr);
        Call("gpu_push_state");
    }
    void TearDown() override {
        Call("gpu_pop_state");
        Call("draw_set_alpha", {Num(1)});
    }

    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    static double Number(const char* name) { return Call(name).Number(); }
    static std::vector<double> Numbers(const char* name) {
        const Value array = Call(name);
        std::vector<double> numbers;
        for (int i = 0; i < Call("array_length", {array}).Number(); ++i) {
            numbers.push_back(Call("array_get", {array, Num(i)}).Number());
        }
        return numbers;
    }
    static double SeparateAlpha() {
        const Value map = Call("gpu_get_state");
        const double on = Call("ds_map_find_value", {map, PlayerRoom::Text("sepalphaenable")}).Number();
        Call("ds_map_destroy", {map});
        return on;
    }

    static std::unique_ptr<PlayerRoom> room_;
};

std::unique_ptr<PlayerRoom> DrawStateTest::room_;

TEST_F(DrawStateTest, TheFourBlendModesSetTheirFactors) {
    const struct {
        const char* what;
        std::vector<Value> args;
        std::vector<double> factors;  // colour source, destination, alpha source, destination
        double separate;
    } kCases[] = {
        {"0: normal, alpha accumulating coverage", {Num(0)}, {5, 6, 2, 6}, 1},
        {"1: premultiplied", {Num(1)}, {2, 6, 2, 6}, 0},
        {"2: additive", {Num(2)}, {5, 2, 2, 2}, 1},
        {"3: doubled multiply", {Num(3)}, {9, 3, 9, 3}, 0},
        {"a mode within the comparison tolerance", {Num(1.000001)}, {2, 6, 2, 6}, 0},
        {"a mode held as a 64-bit integer", {Call("int64", {Num(3)})}, {9, 3, 9, 3}, 0},
        {"4 changes nothing", {Num(4)}, {7, 8, 10, 11}, 1},
        {"-1 changes nothing", {Num(-1)}, {7, 8, 10, 11}, 1},
        {"no mode changes nothing", {}, {7, 8, 10, 11}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Call("gpu_set_blendmode_ext_sepalpha", {Num(7), Num(8), Num(10), Num(11)});
        if (c.args.empty()) {
            Call("gpu_blend");
        } else {
            Call("gpu_blend", {c.args[0]});
        }
        EXPECT_EQ(Numbers("gpu_get_blendmode_ext_sepalpha"), c.factors);
        EXPECT_EQ(SeparateAlpha(), c.separate);
    }
    // The additive mode's separate alpha goes off with the premultiplied one.
    Call("gpu_blend", {Num(2)});
    Call("gpu_blend", {Num(1)});
    EXPECT_EQ(SeparateAlpha(), 0);
}

TEST_F(DrawStateTest, AColourReachesTheShaderAsThreeChannels) {
    Call("shader_set", {Num(kEdgeColourShader)});
    const double uniform = Call("shader_get_uniform", {Num(kEdgeColourShader), PlayerRoom::Text("color")}).Number();
    ASSERT_GE(uniform, 0);
    const DeviceShader* device = GR_Shader_Get(Shader_Get(kEdgeColourShader)->backendShader);
    ASSERT_NE(device, nullptr);
    const ShaderUniform& u = device->uniforms[size_t(uniform)];
    const struct {
        double colour;
        std::array<float, 3> channels;
    } kCases[] = {
        {16777215, {1, 1, 1}},
        {255, {1, 0, 0}},
        {65280, {0, 1, 0}},
        {0x804020, {float(0x20 / 255.0), float(0x40 / 255.0), float(0x80 / 255.0)}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.colour);
        Call("shader_set_uniform_color", {Num(uniform), Num(c.colour)});
        std::array<float, 3> set{};
        std::memcpy(set.data(), device->buffers[size_t(u.buffer)].copy.data() + u.offset, sizeof(set));
        EXPECT_EQ(set, c.channels);
    }
    Call("shader_reset");
}

// The mask phase writes only alpha, unblended, and clears it over its area with a rectangle at
// alpha 0; the fill phase blends by the destination's alpha with the alpha test on.
TEST_F(DrawStateTest, TheMaskScriptsSetUpBothPhases) {
    for (const char* script : {"scr_draw_hud_mask_begin", "scr_draw_mask_begin"}) {
        SCOPED_TRACE(script);
        Call("gpu_set_alphatestenable", {Num(1)});
        Call("draw_set_alpha", {Num(0.5)});
        BatchCapture capture;
        Call(script, {Num(32), Num(16)});
        EXPECT_EQ(Number("gpu_get_blendenable"), 0);
        EXPECT_EQ(Number("gpu_get_alphatestenable"), 0);
        EXPECT_EQ(Numbers("gpu_get_colorwriteenable"), (std::vector<double>{0, 0, 0, 1}));
        EXPECT_EQ(Numbers("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 5, 6}));
        EXPECT_EQ(Number("draw_get_alpha"), 1);
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        int vertices = 0;
        for (const CapturedBatch& batch : capture.Take()) {
            ASSERT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                EXPECT_EQ(vertex.colour >> 24, 0u) << "alpha 0";
                left = std::min(left, vertex.x), right = std::max(right, vertex.x);
                top = std::min(top, vertex.y), bottom = std::max(bottom, vertex.y);
                ++vertices;
            }
        }
        EXPECT_GT(vertices, 0);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_GE(right, 32);
        EXPECT_GE(bottom, 16);
    }
    for (const char* script : {"scr_draw_hud_bar_begin", "scr_draw_usemask_begin"}) {
        SCOPED_TRACE(script);
        Call("scr_draw_mask_begin", {Num(8), Num(8)});
        Call(script);
        EXPECT_EQ(Number("gpu_get_blendenable"), 1);
        EXPECT_EQ(Number("gpu_get_alphatestenable"), 1);
        EXPECT_EQ(Numbers("gpu_get_colorwriteenable"), (std::vector<double>{1, 1, 1, 1}));
        EXPECT_EQ(Numbers("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{7, 8, 7, 8}));
        EXPECT_EQ(SeparateAlpha(), 0);
    }
}

// The corners of the quad drawn: the pivot stays where it would be without the rotation.
TEST_F(DrawStateTest, ASpriteRotatesAboutItsPivot) {
    using Corner = std::pair<float, float>;
    const struct {
        const char* what;
        double x, y, xscale, yscale, rotation, pivotX, pivotY;
        std::vector<Corner> corners;  // sorted
    } kCases[] = {
        {"no rotation: at (x, y)", 5, 7, 1, 1, 0, 40, 30, {{5, 7}, {5, 31}, {15, 7}, {15, 31}}},
        {"a quarter turn about (10, 0): the corner swings below the pivot", 0, 0, 1, 1, 90, 10, 0,
         {{10, 0}, {10, 10}, {34, 0}, {34, 10}}},
        {"x scale 2 with the pivot 8 right of x: drawn 8 left of x", 20, 0, 2, 1, 0, 28, 0,
         {{12, 0}, {12, 24}, {32, 0}, {32, 24}}},
        {"the pivot at the corner: as drawn there", 50, 50, 1, 1, 180, 50, 50,
         {{40, 26}, {40, 50}, {50, 26}, {50, 50}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        BatchCapture capture;
        const Value white = Num(16777215);
        Call("draw_sprite_rotated", {Num(kSprite), Num(0), Num(c.x), Num(c.y), Num(c.xscale), Num(c.yscale),
                                     Num(c.rotation), Num(c.pivotX), Num(c.pivotY), white, white, white, white, Num(1),
                                     Num(10)});
        std::vector<Corner> corners;
        for (const CapturedBatch& batch : capture.Take()) {
            ASSERT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
            for (int32_t i = 0; i < batch.count; ++i) {
                const VertexTextured vertex = batch.At<VertexTextured>(i);
                const Corner corner{std::round(vertex.x * 1000) / 1000, std::round(vertex.y * 1000) / 1000};
                if (std::find(corners.begin(), corners.end(), corner) == corners.end()) corners.push_back(corner);
            }
        }
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, c.corners);
    }
}

}  // namespace
