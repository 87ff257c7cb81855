#include "platform/displaydevice/SampleFactor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Which pixel shaders the device reads as a texture's sample times finite factors: one read so
// wrongly would let a draw be cut where it writes something, so every shape it cannot be sure of
// must read as none.
namespace platform {
namespace {

// A mask pass: the base texture let through where the mask texture holds something. `body` is
// main's, `extra` goes before it.
std::string Mask(const std::string& body, const std::string& extra = "") {
    return "#version 330 core\n"
           "// the base let through where the mask holds something\n"
           "#define ov_BaseTexture PSTexture0\n"
           "#define u_mask PSTexture1\n"
           "layout(std140) uniform PSConstants0 { float u_scale; };\n"
           "uniform sampler2D ov_BaseTexture;\n"
           "uniform sampler2D u_mask;\n"
           "in vec4 vColour;\n"
           "in vec2 vUv;\n"
           "out vec4 outColour;\n" +
           extra +
           "void main() {\n" + body + "}\n";
}

const std::string kInside = "    float inside = texture(u_mask, vUv).a > 0.0 ? 1.0 : 0.0;\n";

TEST(SampleFactorTest, ReadsAMaskPassAndRefusesWhatCouldWriteWhereTheSampleIsZero) {
    struct Case {
        const char* name;
        std::string source;
        bool read;
        std::vector<std::string> inputs;
    };
    const Case cases[] = {
        {"the mask pass", Mask(kInside + "    outColour = texture(ov_BaseTexture, vUv) * vColour * inside;\n"), true,
         {"vColour"}},
        {"a sampler named as the program names it, times a number",
         "#version 330 core\nuniform sampler2D PSTexture0;\nin vec2 vUv;\nout vec4 o;\n"
         "void main() { o = texture(PSTexture0, vUv) * 2.0; }\n",
         true, {}},
        {"the sample not first", Mask(kInside + "    outColour = vColour * texture(ov_BaseTexture, vUv) * inside;\n"), false, {}},
        {"a term added", Mask("    outColour = texture(ov_BaseTexture, vUv) * vColour + vec4(0.1);\n"), false, {}},
        {"a uniform factor, which may not be finite",
         Mask("    outColour = texture(ov_BaseTexture, vUv) * u_scale;\n"), false, {}},
        {"a swizzled sample", Mask("    outColour = texture(ov_BaseTexture, vUv).rrrr * vColour;\n"), false, {}},
        {"the output changed after", Mask("    outColour = texture(ov_BaseTexture, vUv) * vColour;\n    outColour.a += 0.5;\n"),
         false, {}},
        {"the output set in a branch",
         Mask("    outColour = vec4(1.0);\n    if (vUv.x > 0.5) outColour = texture(ov_BaseTexture, vUv) * vColour;\n"), false, {}},
        {"a return before the output is set",
         Mask("    if (vUv.x > 0.5) { return; }\n    outColour = texture(ov_BaseTexture, vUv) * vColour;\n"), false, {}},
        {"a local that is not one of two numbers",
         Mask("    float inside = texture(u_mask, vUv).a;\n    outColour = texture(ov_BaseTexture, vUv) * inside;\n"), false, {}},
        {"a local set twice",
         Mask(kInside + "    inside = 1.0 / vUv.x;\n    outColour = texture(ov_BaseTexture, vUv) * inside;\n"), false, {}},
        {"a ternary choosing among more than numbers",
         Mask("    float inside = vUv.x > 0.5 ? vUv.y : vUv.x > 0.2 ? 1.0 : 0.0;\n"
              "    outColour = texture(ov_BaseTexture, vUv) * inside;\n"),
         false, {}},
        {"an input hidden by a local",
         Mask("    vec4 vColour = vec4(1.0 / vUv.x);\n    outColour = texture(ov_BaseTexture, vUv) * vColour;\n"), false, {}},
        {"a macro of another kind",
         "#define SCALE 2.0\n" + Mask("    outColour = texture(ov_BaseTexture, vUv) * vColour;\n"), false, {}},
        {"a texture function of the shader's own",
         Mask("    outColour = texture(ov_BaseTexture, vUv) * vColour;\n",
              "vec4 texture(sampler2D s, vec2 c) { return vec4(1.0); }\n"),
         false, {}},
        {"a second output", Mask("    outColour = texture(ov_BaseTexture, vUv) * vColour;\n", "out vec4 second;\n"), false, {}},
        {"the built-in colour written", Mask("    outColour = texture(ov_BaseTexture, vUv);\n    gl_FragData[1] = vec4(1.0);\n"),
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFactor factor;
        ASSERT_EQ(SampleFactor_Read(c.source, &factor), c.read);
        if (!c.read) continue;
        EXPECT_EQ(factor.sampler, "PSTexture0");
        EXPECT_EQ(factor.inputs, c.inputs);
    }
}

}  // namespace
}  // namespace platform
