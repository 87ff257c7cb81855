/*
 * Exercises three readings that bound what a draw touches: how far a pixel shader samples from its
 * own coordinate, which matrix places a vertex shader's output, and which pixels show a given box
 * of texture coordinates. Shader text goes in as strings; the sampling result is then evaluated
 * against constant buffer bytes fetched per slot, giving one interval for u and one for v. The
 * refusal tables vary an accepted shader, so that an entry fails for the reason its name gives.
 */
#include "platform/displaydevice/SamplingReach.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Which shaders the device reads the sampling reach and vertex placement of, and what it reads:
// a shape it cannot be sure of must read as unknown, so that the draw stays whole.
namespace platform {
namespace {

// Builds a pixel shader that reads its texture once at vUv and then runs sample inside two nested
// loops whose counters go from -1 to 1. The text in extra lands at file scope, before main. The
// sampler is reached through a #define, so the reader has to cope with an alias.
std::string Outline(const std::string& sample, const std::string& extra = "") {
    return "#version 330 core\n"
           "#define ov_BaseTexture PSTexture0\n"
           "layout(std140) uniform PSConstants0 { float pixelW; float pixelH; };\n"
           "uniform sampler2D ov_BaseTexture;\n"
           "in vec4 vColour;\n"
           "in vec2 vUv;\n"
           "out vec4 outColour;\n" +
           extra +
           "void main() {\n"
           "    vec4 base = texture(ov_BaseTexture, vUv);\n"
           "    float near = 0.0;\n"
           "    for (int dx = -1; dx <= 1; ++dx) {\n"
           "        for (int dy = -1; dy <= 1; ++dy) {\n"
           "            " + sample + "\n"
           "        }\n"
           "    }\n"
           "    outColour = mix(vec4(0.05, 0.05, 0.08, near), base, base.a) * vColour;\n"
           "}\n";
}

// The accepted sample: the counters reach -1 and 1, so the offset is at most pixelW across and
// pixelH down, in both directions.
const std::string kNeighbour =
    "near = max(near, texture(ov_BaseTexture, vUv + vec2(float(dx) * pixelW, float(dy) * pixelH)).a);";

TEST(SamplingReachTest, ReadsAnOutlineAndRefusesWhatItCannotBound) {
    // The first two floats are pixelW and pixelH, at bytes 0 and 4 of the std140 block. They
    // differ so that swapped axes would show.
    const float steps[4] = {0.25f, 0.5f, 0, 0};
    std::vector<uint8_t> bytes(sizeof steps);
    std::memcpy(bytes.data(), steps, sizeof steps);
    const auto offsets = [&](const std::string& text, Interval* u, Interval* v) {
        // Only slot 0, the one PSConstants0 names, has contents. The bytes are captured by
        // reference, so overwriting them later changes what the next evaluation sees.
        return SamplingReach_Offsets(SamplingReach_Read(text), [&](unsigned slot) { return slot == 0 ? &bytes : nullptr; }, u, v);
    };
    Interval u, v;
    ASSERT_TRUE(offsets(Outline(kNeighbour), &u, &v));
    // -1 * 0.25 to 1 * 0.25. Both steps are exact in binary, so plain equality holds.
    EXPECT_EQ(u.low, -0.25);
    EXPECT_EQ(u.high, 0.25);
    EXPECT_EQ(v.low, -0.5);
    EXPECT_EQ(v.high, 0.5);
    // The vec2 constructor turns the whole-number counters into floats before the division, so
    // this is -1..1 over 4, or 0.25 each way, with no constant needed.
    ASSERT_TRUE(offsets(Outline("near = max(near, texture(ov_BaseTexture, vUv - vec2(dx, dy) / 4.0).a);"), &u, &v));
    EXPECT_EQ(u.low, -0.25);
    EXPECT_EQ(v.high, 0.25);

    const std::pair<const char*, std::string> refused[] = {
        {"counter changed in the loop", Outline(kNeighbour + " dx += 1;")},
        {"counter incremented in the loop", Outline(kNeighbour + " ++dy;")},
        {"offset from a value of the pixel", Outline("near = max(near, texture(ov_BaseTexture, vUv + vec2(near, 0.0)).a);")},
        {"coordinate scaled", Outline("near = max(near, texture(ov_BaseTexture, vUv * 2.0).a);")},
        {"whole-number division", Outline("near = max(near, texture(ov_BaseTexture, vUv + vec2(float(dx / 2), 0.0)).a);")},
        {"division by a range holding 0", Outline("near = max(near, texture(ov_BaseTexture, vUv + vec2(1.0 / float(dx), 0.0)).a);")},
        {"a bias", Outline("near = max(near, texture(ov_BaseTexture, vUv, 2.0).a);")},
        {"another reading of the sampler", Outline(kNeighbour + " near += float(textureSize(ov_BaseTexture, 0).x);")},
        {"a conditional directive", "#ifdef X\n#endif\n" + Outline(kNeighbour)},
        {"a parameter passed out", Outline(kNeighbour, "void f(out int k) { k = 3; }\n")},
        {"a counter declared twice", Outline(kNeighbour + " int dx = 7;")},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(offsets(text, &u, &v));
    }
    // Constants that are not known, or not finite, leave the reach unknown.
    EXPECT_FALSE(SamplingReach_Offsets(SamplingReach_Read(Outline(kNeighbour)), [](unsigned) { return nullptr; }, &u, &v));
    // Each value fits a float, whose largest is about 3.4e38, but their product of 9e76 does not.
    const float huge[4] = {3e38f, 3e38f, 0, 0};
    std::memcpy(bytes.data(), huge, sizeof huge);
    EXPECT_FALSE(offsets(Outline("near = max(near, texture(ov_BaseTexture, vUv + vec2(pixelW * pixelH, 0.0)).a);"), &u, &v));
}

TEST(SamplingReachTest, ReadsAVertexPlacementByOneMatrixOnly) {
    // Puts body at the start of main, ahead of the write to vUv, so each case controls all that is
    // done to gl_Position.
    const auto shader = [](const std::string& block, const std::string& body) {
        return "#version 330 core\n" + block +
               "in vec3 POSITION0;\nin vec2 TEXCOORD0;\nout vec2 vUv;\nvoid main() {\n" + body + "    vUv = TEXCOORD0;\n}\n";
    };
    const std::string block = "layout(std140) uniform VSConstants1 { mat4 ov_Matrices[5]; };\n";
    const std::string place = "    gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0);\n";
    const VertexPlacement known = VertexPlacement_Read(shader(block, place));
    EXPECT_EQ(known.position, "POSITION0");
    EXPECT_EQ(known.slot, 1u);
    // A std140 mat4 takes 64 bytes, so element 4 starts at 4 * 64 = 256.
    EXPECT_EQ(known.byte, 256u);
    // Each shader would put the vertex somewhere other than element 4 times the position, or keep
    // the matrix at a place or in an order the text does not settle.
    const std::pair<const char*, std::string> refused[] = {
        {"moved afterwards", shader(block, place + "    gl_Position.y += 1.0;\n")},
        {"past the array", shader(block, "    gl_Position = ov_Matrices[5] * vec4(POSITION0, 1.0);\n")},
        {"w not 1", shader(block, "    gl_Position = ov_Matrices[4] * vec4(POSITION0, 2.0);\n")},
        {"rows major", shader("layout(std140, row_major) uniform VSConstants1 { mat4 ov_Matrices[5]; };\n", place)},
        {"block laid out by the driver", shader("uniform VSConstants1 { mat4 ov_Matrices[5]; };\n", place)},
        {"not the block's first member", shader("layout(std140) uniform VSConstants1 { vec4 tint; mat4 ov_Matrices[5]; };\n", place)},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        // An empty position name is how an unreadable placement is reported.
        EXPECT_EQ(VertexPlacement_Read(text).position, "");
    }
}

TEST(SamplingReachTest, CoversThePixelsWhereTheCoordinateFallsInTheBox) {
    // A quad over a 100 x 100 viewport with its coordinate 0..1 from the top left, as a list.
    const ClipCorner tl{{-1, 1, 0, 1}, {0, 0}}, tr{{1, 1, 0, 1}, {1, 0}}, bl{{-1, -1, 0, 1}, {0, 1}}, br{{1, -1, 0, 1}, {1, 1}};
    // Two triangles that share the edge from bottom left to top right.
    const std::vector<ClipCorner> quad = {tl, tr, bl, bl, tr, br};
    const D3D11_VIEWPORT viewport{0, 0, 100, 100, 0, 1};
    // Infinity leaves a side of the box open.
    constexpr double kAll = std::numeric_limits<double>::infinity();
    D3D11_RECT area;
    // Pixels 20-29 across and 50-59 down, with one to spare and one for rounding.
    ASSERT_TRUE(SamplingReach_Covered(quad, {0.2, 0.3}, {0.5, 0.6}, viewport, &area));
    EXPECT_TRUE(area.left >= 18 && area.left <= 19) << area.left;
    EXPECT_TRUE(area.right >= 31 && area.right <= 32) << area.right;
    EXPECT_TRUE(area.top >= 48 && area.top <= 49) << area.top;
    EXPECT_TRUE(area.bottom >= 61 && area.bottom <= 62) << area.bottom;
    // Across, 0.1 falls on pixel 10 and one is added. The open sides stop one pixel outside the
    // viewport, at -1 and 101.
    ASSERT_TRUE(SamplingReach_Covered(quad, {-kAll, 0.1}, {-kAll, kAll}, viewport, &area));
    EXPECT_EQ(area.left, -1);
    EXPECT_EQ(area.right, 11);
    EXPECT_EQ(area.bottom, 101);
    // The quad's coordinate never reaches 2, so the call succeeds with an empty area. That differs
    // from returning false, which means the area cannot be told.
    ASSERT_TRUE(SamplingReach_Covered(quad, {2, 3}, {0, 1}, viewport, &area));
    EXPECT_TRUE(area.right <= area.left);
    // A corner at or behind the eye is not placed.
    std::vector<ClipCorner> behind = quad;
    // The perspective divide by w has no result at 0, and one such corner is enough to refuse the
    // whole list.
    behind[0].clip[3] = 0;
    EXPECT_FALSE(SamplingReach_Covered(behind, {0.2, 0.3}, {0.5, 0.6}, viewport, &area));
}

}  // namespace
}  // namespace platform
