#include "platform/displaydevice/SampleReduction.h"

#include "DistortionShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// Which pixel shaders the device reads as writing their first texture's texel times the vertex
// colour while another texture holds one colour: one read so wrongly would draw other pixels, so
// every shape or value it cannot be sure of must read as none.
namespace platform {
namespace {

struct Case {
    const char* name;
    std::string source;
    std::vector<int> grey;  // the map's 8-bit channels (low, high each); empty when it is not known
    float strength = 0.5f;
    bool reduced;
};

// What the device answers a reading of the pass at `strength` over a map whose 8-bit channels are
// `map` (low, high each) in the second texture slot; nothing is known of the map when it is empty.
struct PassAnswers {
    PassAnswers(float strength, std::vector<int> map) : bytes(DistortionConstants(strength)), map(std::move(map)) {}
    PassAnswers(const PassAnswers&) = delete;
    std::vector<uint8_t> bytes;
    std::vector<int> map;
    const std::function<const std::vector<uint8_t>*(unsigned)> constants = [this](unsigned slot) {
        return slot == 0 ? &bytes : nullptr;
    };
    const std::function<bool(const std::string&, HeldTexel*)> held = [this](const std::string& sampler, HeldTexel* texel) {
        if (sampler != "PSTexture1" || map.empty()) return false;
        for (size_t i = 0; i < 4; ++i) {
            texel->low[i] = map[i * 2];
            texel->high[i] = map[i * 2 + 1];
        }
        return true;
    };
};

TEST(SampleReductionTest, ReadsTheTexelTimesColourOnlyWhereEveryChannelIsCertainlyThat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<int> grey = {127, 127, 127, 127, 127, 127, 127, 128};
    const Case cases[] = {
        {"the pass over its grey", DistortionShader(), grey, 0.5f, true},
        {"at no strength over another colour", DistortionShader(), {140, 140, 100, 100, 127, 127, 255, 255}, 0.0f, true},
        {"a colour that moves the picture", DistortionShader(), {140, 140, 127, 127, 127, 127, 255, 255}, 0.5f, false},
        {"a map that may be one grey or the next", DistortionShader(), {127, 128, 127, 127, 127, 127, 255, 255}, 0.5f, false},
        {"a map not known", DistortionShader(), {}, 0.5f, false},
        {"a strength that is not a number", DistortionShader(), grey, nan, false},
        {"the texel alone", DistortionShader("    outColour = texture(ov_BaseTexture, vUv);\n"), grey, 0.5f, false},
        {"the channels swapped",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv).bgra * vColour;\n"), grey, 0.5f, false},
        {"the texel of a coordinate moved",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv + vec2(0.5)) * vColour;\n"), grey, 0.5f, false},
        {"the texel and colour times one",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv * 1.0) * (vColour * 1.0);\n"), grey, 0.5f, true},
        {"times a whole number, an int",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv) * vColour * 1;\n"), grey, 0.5f, false},
        {"the output written twice",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv) * vColour;\n    outColour = vColour;\n"), grey, 0.5f,
         false},
        {"a branch",
         DistortionShader("    if (vUv.x > 0.5) discard;\n    outColour = texture(ov_BaseTexture, vUv) * vColour;\n"), grey,
         0.5f, false},
        {"a function of its own", DistortionShader("    outColour = Tint(texture(ov_BaseTexture, vUv) * vColour);\n",
                                            "vec4 Tint(vec4 c) { return c; }\n"),
         grey, 0.5f, false},
        {"the place of the pixel",
         DistortionShader("    outColour = texture(ov_BaseTexture, vUv + gl_FragCoord.xy * 0.0) * vColour;\n"), grey, 0.5f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PassAnswers answers(c.strength, c.grey);
        SampleReduction reduction;
        std::vector<std::string> tokens;
        ASSERT_TRUE(SampleReduction_Tokens(c.source, &tokens));
        ASSERT_EQ(SampleReduction_Read(tokens, answers.constants, answers.held, &reduction), c.reduced);
        if (!c.reduced) continue;
        EXPECT_EQ(reduction.sampler, "PSTexture0");
        EXPECT_EQ(reduction.coordinate, "vUv");
        EXPECT_EQ(reduction.colour, "vColour");
    }
}

// A remembered reading stands only while every answer it was given still holds: a map drawn into,
// or a strength changed, between two draws of the pass must be read again.
TEST(SampleReductionTest, ARememberedReadingIsTakenOnlyWhileItsAnswersHold) {
    struct Step {
        const char* name;
        std::vector<int> map;  // as in the table above
        float strength;
        bool reduced;
    };
    const std::vector<int> grey = {127, 127, 127, 127, 127, 127, 127, 128};
    const std::vector<int> moving = {140, 140, 127, 127, 127, 127, 255, 255};
    const Step steps[] = {
        {"the pass over its grey", grey, 0.5f, true},
        {"the same again", grey, 0.5f, true},
        {"its map drawn into", moving, 0.5f, false},
        {"at no strength now", moving, 0.0f, true},
        {"its map no longer known", {}, 0.0f, false},
        {"over its grey again", grey, 0.5f, true},
        {"a strength that is not a number", grey, std::numeric_limits<float>::quiet_NaN(), false},
    };
    std::vector<std::string> tokens;
    ASSERT_TRUE(SampleReduction_Tokens(DistortionShader(), &tokens));
    SampleReductionMemo memo;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const PassAnswers answers(step.strength, step.map);
        SampleReduction reduction;
        ASSERT_EQ(SampleReduction_ReadRemembered(tokens, answers.constants, answers.held, &memo, &reduction),
                  step.reduced);
        if (step.reduced) {
            EXPECT_EQ(reduction.sampler, "PSTexture0");
        }
    }
}

}  // namespace
}  // namespace platform
