// The post-draw chain's own shaders from the game's data, each run over a small fixture picture as
// the chain runs it (its blending, its uniforms) and read back: the pause's blur, the secret
// level's look, the pulse and the blobs' edge. Every pass is drawn first with the display device's
// shortcut for samples of clear texels off, then three times with it on (repeated passes are also
// what the device may leave unmade), and must give the same pixels each time.
#include "BootedSuite.h"

#include "platform/displaydevice/DisplayDevice.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kFirstLevel = 18;
constexpr int kWidth = 64, kHeight = 36;
constexpr int kPulse = 4, kBlur = 6, kSecretLevel = 7, kEdgeColour = 15;

using Uniforms = std::vector<std::pair<const char*, std::vector<double>>>;

enum class Picture { Scene, Blobs };

struct Case {
    const char* name;
    int shader;
    Picture picture;
    // Each pass reads what the one before wrote; the first reads the picture.
    std::vector<Uniforms> passes;
    // Empty: the result is the picture itself.
    const char* golden;
};

// The passes run on the booted game's device, standing in the first level.
class PostEffectShadersTest : public BootedSuite<kFirstLevel> {
protected:
    void TearDown() override { platform::DisplayDevice_SetZeroSampling(true); }

    static Value Num(double v) { return Value::Of(v); }
    static double Surface() { return Call("surface_create", {Num(kWidth), Num(kHeight)}).Number(); }
    static void Colour(int r, int g, int b) { Call("draw_set_colour", {Call("make_colour_rgb", {Num(r), Num(g), Num(b)})}); }
    static void Rectangle(int x1, int y1, int x2, int y2) {
        Call("draw_rectangle", {Num(x1), Num(y1), Num(x2), Num(y2), Num(0)});
    }

    // A lit scene: sky, a yellow block, a white post, a red ball and a dark ledge, sharp edges all.
    // Or the blobs' layer: goo shapes on transparent black, one running off the picture's edge.
    static void Draw(Picture picture, double surface) {
        Call("surface_set_target", {Num(surface)});
        Call("gpu_set_blendmode", {Num(0)});
        if (picture == Picture::Scene) {
            Call("draw_clear_alpha", {Call("make_colour_rgb", {Num(40), Num(60), Num(110)}), Num(1)});
            Colour(230, 200, 60);
            Rectangle(6, 6, 20, 28);
            Colour(255, 255, 255);
            Rectangle(28, 0, 31, 35);
            Colour(220, 40, 40);
            Call("draw_circle", {Num(46), Num(18), Num(9), Num(0)});
            Colour(10, 10, 20);
            Rectangle(0, 30, 63, 31);
        } else {
            Call("draw_clear_alpha", {Num(0), Num(0)});
            Colour(70, 20, 90);
            Rectangle(6, 8, 24, 26);
            Call("draw_circle", {Num(44), Num(18), Num(8), Num(0)});
            Rectangle(56, 2, 63, 12);
        }
        Colour(255, 255, 255);
        Call("surface_reset_target");
    }

    static void SetUniforms(int shader, const Uniforms& uniforms) {
        for (const auto& [name, values] : uniforms) {
            const Value handle = Call("shader_get_uniform", {Num(shader), Value::Of(std::string(name))});
            switch (values.size()) {
            case 1: Call("shader_set_uniform_f", {handle, Num(values[0])}); break;
            case 2: Call("shader_set_uniform_f", {handle, Num(values[0]), Num(values[1])}); break;
            case 3: Call("shader_set_uniform_f", {handle, Num(values[0]), Num(values[1]), Num(values[2])}); break;
            default: FAIL() << name;
            }
        }
    }

    // The case's passes from the picture, drawn as the chain draws them: the edge normally blended
    // over an opaque backdrop, the others copied over a cleared target. Read back.
    static testimage::Image Run(const Case& c, const std::string& file) {
        double from = Surface();
        Draw(c.picture, from);
        std::vector<double> made{from};
        for (const Uniforms& pass : c.passes) {
            const double to = Surface();
            made.push_back(to);
            Call("surface_set_target", {Num(to)});
            if (c.shader == kEdgeColour) {
                Call("draw_clear_alpha", {Call("make_colour_rgb", {Num(30), Num(30), Num(30)}), Num(1)});
                Call("gpu_blend", {Num(0)});
            } else {
                Call("draw_clear_alpha", {Num(0), Num(0)});
                Call("gpu_set_blendmode_ext", {Num(2), Num(1)});
            }
            Call("shader_set", {Num(c.shader)});
            SetUniforms(c.shader, pass);
            Call("draw_surface", {Num(from), Num(0), Num(0)});
            Call("shader_reset");
            Call("gpu_set_blendmode", {Num(0)});
            Call("surface_reset_target");
            from = to;
        }
        Call("surface_save", {Num(from), Value::Of(file)});
        for (double surface : made) Call("surface_free", {Num(surface)});
        testimage::Image image;
        EXPECT_TRUE(testimage::ReadPng(game_->saveArea() + file, &image)) << file;
        return image;
    }

    // The picture alone, as the chain would show it without the shader.
    static testimage::Image Unshaded(Picture picture) { return Run({"picture", 0, picture, {}, ""}, "picture.png"); }
};


size_t Differing(const testimage::Image& a, const testimage::Image& b) {
    size_t count = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) count += a.At(x, y) != b.At(x, y);
    return count;
}

const Uniforms kBlurAcross = {{"blur_steps", {10}}, {"sigma", {0.2}}, {"texel_size", {1.0 / 640, 1.0 / 360}}, {"blur_vector", {1, 0}}};
const Uniforms kBlurDown = {{"blur_vector", {0, 1}}};
const Uniforms kEdge = {{"pixelW", {1.0 / kWidth}}, {"pixelH", {1.0 / kHeight}}, {"color", {201 / 255.0, 37 / 255.0, 204 / 255.0}}};

TEST_F(PostEffectShadersTest, EachShaderDrawsItsGoldenTheSameWithTheDevicesShortcutsOffAndOn) {
    const Case cases[] = {
        // The pause: ten steps at 0.2, across then down, a window texel finer than the picture's.
        {"blur", kBlur, Picture::Scene, {kBlurAcross, kBlurDown}, "post_blur"},
        {"secret_level", kSecretLevel, Picture::Scene,
         {{{"Time", {12345}}, {"Texel", {1.0 / kWidth, 1.0 / kHeight}}, {"cam", {100, 40}}}}, "post_secret_level"},
        // The strong pulse after a cauldron.
        {"pulse", kPulse, Picture::Scene, {{{"timer", {7}}, {"intensity", {1}}}}, "post_pulse"},
        {"edge_colour", kEdgeColour, Picture::Blobs, {kEdge}, "post_edge_colour"},
        // What must leave the picture as it is.
        {"blur_without_sigma", kBlur, Picture::Scene, {{{"blur_steps", {10}}, {"sigma", {0}}, {"texel_size", {0.01, 0.01}}, {"blur_vector", {1, 0}}}}, ""},
        {"blur_of_a_fraction_of_a_step", kBlur, Picture::Scene, {{{"blur_steps", {0.5}}, {"sigma", {1}}, {"texel_size", {0.01, 0.01}}, {"blur_vector", {1, 0}}}}, ""},
        {"pulse_at_rest", kPulse, Picture::Scene, {{{"timer", {1234567}}, {"intensity", {0}}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".png";
        platform::DisplayDevice_SetZeroSampling(false);
        const testimage::Image made = Run(c, file);
        platform::DisplayDevice_SetZeroSampling(true);
        for (int again = 0; again < 3; ++again)
            EXPECT_TRUE(testimage::Matches(Run(c, file), made, {}, std::string(c.name) + "_shortcut_" + std::to_string(again)));
        if (*c.golden) {
            EXPECT_TRUE(testimage::MatchesGolden(made, c.golden));
            EXPECT_GT(Differing(made, Unshaded(c.picture)), 0u) << "the shader changes the picture";
        } else {
            EXPECT_TRUE(testimage::Matches(made, Unshaded(c.picture), {}, std::string(c.name) + "_as_the_picture"));
        }
    }
}

// The edge is one texel wide, inside the shapes, in the colour asked for; a shape running off the
// picture has none along the picture's border.
TEST_F(PostEffectShadersTest, TheEdgeLiesInsideEachBlobOneTexelWide) {
    const testimage::Image image = Run({"edge", kEdgeColour, Picture::Blobs, {kEdge}, ""}, "edge.png");
    constexpr uint32_t kPurple = 0xFFCC25C9u, kGoo = 0xFF5A1446u, kBackdrop = 0xFF1E1E1Eu;
    const struct {
        uint32_t x, y, colour;
        const char* what;
    } points[] = {
        {5, 16, kBackdrop, "left of the square"},   {6, 16, kPurple, "the square's left column"},
        {7, 16, kGoo, "inside the square"},         {15, 8, kPurple, "the square's top row"},
        {15, 26, kPurple, "its bottom row"},    {15, 27, kBackdrop, "below it"},
        {63, 6, kGoo, "the shape at the border"},   {56, 6, kPurple, "its left column"},
    };
    for (const auto& p : points) EXPECT_EQ(image.At(p.x, p.y), p.colour) << p.what;
}

// The pulse follows its intensity: the faint pulse of a secret level moves fewer texels than the
// full one, and both move some.
TEST_F(PostEffectShadersTest, ThePulseGrowsWithItsIntensity) {
    const testimage::Image picture = Unshaded(Picture::Scene);
    const auto changed = [&](double intensity) {
        return Differing(Run({"pulse", kPulse, Picture::Scene, {{{"timer", {7}}, {"intensity", {intensity}}}}, ""}, "pulse.png"),
                         picture);
    };
    const size_t faint = changed(0.1), strong = changed(1);
    EXPECT_GT(faint, 0u);
    EXPECT_GT(strong, faint * 2);
}

}  // namespace
