// The trails' road with the game's own scarf shader: a ribbon of position and texture-coordinate
// pairs, written through the direct entries the trail scripts use, drawn under shader 5 with the
// scarf's uniforms into a surface.
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

TEST(ScarfRibbonTest, TheScarfShaderDrawsATrailRibbon) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    // Two floats of position, then two of texture coordinate. Each vertex below must be written in
    // this order.
    game.call("vertex_format_begin");
    game.call("vertex_format_add_position");
    game.call("vertex_format_add_texcoord");
    const int32_t format = int32_t(game.call("vertex_format_end").Number());
    const int32_t buffer = int32_t(game.call("vertex_create_buffer").Number());
    Graphics_VertexBegin(buffer, format);
    // Nine pairs of a top and a bottom vertex, with x from 4 to 60 inside the 64 wide surface. Odd
    // pairs sit 4 lower, which gives the wave.
    for (int i = 0; i <= 8; ++i) {
        const float x = 4.0f + float(i) * 7, wave = float(i % 2) * 4;
        Graphics_VertexPosition(buffer, x, 14 + wave);
        // The texture coordinate goes through the position call too, as both are just two floats:
        // u runs from 0 to 1 along the ribbon, v is 0 at the top and 1 at the bottom.
        Graphics_VertexPosition(buffer, float(i) / 8, 0);
        Graphics_VertexPosition(buffer, x, 30 + wave);
        Graphics_VertexPosition(buffer, float(i) / 8, 1);
    }
    Graphics_VertexEnd(buffer);

    const double surface = game.call("surface_create", {Value::Of(64), Value::Of(48)}).Number();
    game.call("surface_set_target", {Value::Of(surface)});
    // A grey with equal channels reads the same in either channel order: 0xFF404040 in the checks
    // below.
    game.call("draw_clear_alpha", {Value::Of(0x404040), Value::Of(1)});
    game.call("shader_set", {Value::Of(5)});
    auto uniform = [&](const char* name, std::initializer_list<double> values) {
        const Value handle = game.call("shader_get_uniform", {Value::Of(5), Value::Of(std::string(name))});
        std::vector<Value> args{handle};
        for (double v : values) args.push_back(Value::Of(v));
        // The handle counts as well, so three values make 4 arguments and four make 5.
        switch (args.size()) {
        case 4: game.call("shader_set_uniform_f", {args[0], args[1], args[2], args[3]}); break;
        case 5: game.call("shader_set_uniform_f", {args[0], args[1], args[2], args[3], args[4]}); break;
        default: FAIL() << name;
        }
    };
    uniform("color_in", {0.0, 152 / 255.0, 220 / 255.0});
    uniform("color_out", {0.0, 57 / 255.0, 109 / 255.0});
    uniform("inner_uvs", {0.0, 0.2, 0.95, 0.8});
    // This 5 is the primitive kind, a triangle strip, and not the shader's number.
    game.call("vertex_submit", {Value::Of(buffer), Value::Of(5), Value::Of(-1)});
    game.call("shader_reset");
    game.call("surface_reset_target");
    game.call("surface_save", {Value::Of(surface), Value::Of(std::string("scarf_ribbon.png"))});

    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(game.saveArea() + "scarf_ribbon.png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "scarf_ribbon"));
    // At x = 32 stands pair 4, an even one, so the ribbon covers y 14 to 30 there: 24 is inside, 4
    // and 44 outside.
    EXPECT_EQ(image.At(32, 4), 0xFF404040u) << "above the ribbon";
    EXPECT_NE(image.At(32, 24), 0xFF404040u) << "on the ribbon";
    EXPECT_EQ(image.At(32, 44), 0xFF404040u) << "below the ribbon";
    for (const std::string& line : game.console())
        EXPECT_EQ(line.find("input layout"), std::string::npos) << line;
}

}  // namespace
