/*
 * Draws one short line of outline text into a frame, once plainly and once as a distance field,
 * and compares the picture with a stored image. The plain path needs only the font. The
 * distance-field path first builds a shader chunk in memory, loads it and lets the font code look
 * it up. Both draw through DrawLine, and TearDown takes the fonts and shaders away again.
 */
#include "DisplayFixture.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/fonts/OutlineFonts.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/containers/GameDataView.h"
#include "support/ChunkWalk.h"

#include <cstdlib>
#include <vector>

namespace {

// The distance-field shader of the fixture data file: coverage is the field's value past its middle,
// with a narrow smooth edge.
constexpr const char* kSDFVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "in vec2 TEXCOORD0;\n"
    "out vec4 vColour;\n"
    "out vec2 vUv;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vColour = COLOR0; vUv = TEXCOORD0; }\n";
// The edge runs from 0.45 to 0.55: an alpha of 0.5 gives half coverage, 0.45 or less none, 0.55 or
// more all of it. The define makes PSTexture0 the name the GLSL compiler sees for the sampler.
constexpr const char* kSDFPixel =
    "#version 330 core\n"
    "#define s_base PSTexture0\n"
    "uniform sampler2D s_base;\n"
    "in vec4 vColour;\n"
    "in vec2 vUv;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    float coverage = smoothstep(0.45, 0.55, texture(s_base, vUv).a);\n"
    "    outColour = vec4(vColour.rgb, vColour.a * coverage);\n"
    "}\n";

constexpr uint32_t kOpaqueBlack = 0xff000000u;

// DejaVu Sans at 24 pixels, found among the system fonts, drawn white on black into the window.
class OutlineTextDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        setenv("XDG_DATA_DIRS", "/usr/share", 1);
        Font_Reset();
        font = Font_Get(Font_AddFromFile("DejaVuSans", 24, false, false, 32, 128, 3));
        ASSERT_NE(font, nullptr);
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        Font_Reset();
        Shader_FreeAll();
        // Looking again once the shaders are freed keeps the font code from holding on to the one
        // that is gone.
        Font_FindSDFShader();
        unsetenv("XDG_DATA_DIRS");
        DisplayTest::TearDown();
    }

    // Loads "__tv_sdf_shader" from a data file of its own, as the data-file walk does.
    void LoadSDFShader() {
        datafile::ShaderStage vertex, pixel;
        std::string error;
        int line = 0;
        ASSERT_TRUE(datafile::BuildShaderStage(kSDFVertex, true, vertex, error, line)) << error;
        ASSERT_TRUE(datafile::BuildShaderStage(kSDFPixel, false, pixel, error, line)) << error;
        // The blob was built with the sampler's earlier name, so after the renaming it has to be
        // written again.
        pixel.def.samplers[0].name = "ov_BaseTexture";
        pixel.blob = datafile::WriteShaderBlob(pixel.def);
        datafile::ShaderDef def;
        def.name = "__tv_sdf_shader";
        def.type = 2;
        def.vertexBlob = vertex.blob;
        def.pixelBlob = pixel.blob;
        def.attributes = vertex.inputs;
        datafile::DataFileWriter writer;
        datafile::WriteShaders(writer, {def});
        // Kept in a member so that the bytes outlast the loaded shaders, which TearDown frees.
        file_ = writer.Build();
        ASSERT_TRUE(ReadChunk(file_, ChunkTag("SHDR"), Shader_Load));
        Font_FindSDFShader();
    }

    void DrawLine() {
        Frame([&] {
            GR_Draw_Clear(kOpaqueBlack);
            // The temporary list lives until the end of this statement, so its pointer stays good
            // throughout the call.
            font->Draw(4, 8, CodePoints().data(), 0xffffff, 1);
        });
    }
    // Draw is given no length; the closing 0 ends the text.
    static std::vector<int32_t> CodePoints() { return {'A', 'g', 0}; }

    CFontOV* font = nullptr;
    std::vector<uint8_t> file_;
};

TEST_F(OutlineTextDisplayTest, ALineDrawsFromTheGlyphCache) {
    DrawLine();
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "outline_text_plain", {2, 8}));
}

TEST_F(OutlineTextDisplayTest, AnSDFLineDrawsThroughTheSDFShaderWhichIsThenPutAway) {
    LoadSDFShader();
    // New fonts take the spread last given to FreeType, which earlier tests may have changed.
    font->SetSDFSpread(8);
    font->EnableSDF(true);
    // Both states are set before the draw, so the checks at the end can tell whether they were put
    // back.
    g_RenderStates.SetSamplerState(0, 0, 0);
    g_RenderStates.SetSamplerState(0, 1, 0);
    DrawLine();
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "outline_text_sdf", {2, 8}));
    // No game shader was set before the draw, so null is what has to be there again.
    EXPECT_EQ(g_ShaderState.current, nullptr);
    EXPECT_EQ(g_RenderStates.GetSamplerState(0, 0), 0u) << "the point filter is back";
    EXPECT_EQ(g_RenderStates.GetSamplerState(0, 1), 0u);
}

}  // namespace
