/*
 * Runs the matrix, light and shader builtins through GraphicsCaller and checks the pixels or
 * device state that result. The drawing tests fill a frame on the offscreen display, read it back
 * with BackBuffer and compare single pixels, a second frame or a golden image. The projection test
 * draws nothing and reads the culling bounds and the device matrix instead. Lights, lighting and
 * the world matrix are global, so the fixture saves the light tables in SetUp and restores them in
 * TearDown, while a test that moves the world matrix puts it back itself.
 */
#include "DisplayFixture.h"
#include "GraphicsCalls.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/StateManager.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/state/ScriptLights.h"
#include "runtime/containers/GameDataView.h"
#include "support/ChunkWalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Colour words hold red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red.
constexpr uint32_t kBlack = 0xFF000000u;

// A vertex of the 36-byte format.
struct Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// Vertices are written through a cast pointer into the builder's memory, so padding or a new field
// would shift the ones after the first. 12 + 12 + 4 + 8 bytes make 36.
static_assert(sizeof(Vertex3D) == VERTEX_FORMAT_3D);

// Game shaders that show what they receive: ov_Lights_Direction[0] (mapped from -1..1 to 0..1) left
// of x = 32, ov_Lights_Colour[0] right of it.
constexpr const char* kLightsVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); }\n";
constexpr const char* kLightsPixel =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants0 { vec4 ov_Lights_Direction[8]; vec4 ov_Lights_Colour[8]; };\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    outColour = gl_FragCoord.x < 32.0 ? vec4(ov_Lights_Direction[0].xyz * 0.5 + 0.5, 1.0)\n"
    "                                      : vec4(ov_Lights_Colour[0].rgb, 1.0);\n"
    "}\n";

// A failed build is reported with its error text but does not stop the test, because gtest's fatal
// assertions need a function that returns void.
datafile::ShaderStage Stage(const char* source, bool vertex) {
    datafile::ShaderStage stage;
    std::string error;
    int line = 0;
    EXPECT_TRUE(datafile::BuildShaderStage(source, vertex, stage, error, line)) << error;
    return stage;
}

// The matrix and light builtins on the 64 x 48 offscreen display. Lights, lighting and the world
// matrix are given back as they were.
class TransformLightDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        calls_ = std::make_unique<GraphicsCaller>();
        savedLights_ = g_ScriptLights;
        savedDeviceLights_ = g_DeviceLights;
        GR_Draw_Set_Alpha(1);
    }
    // Lighting is switched off through Call, so this must come before calls_ is reset. The
    // fixture's own TearDown runs last, after the shaders are freed.
    void TearDown() override {
        Call("draw_set_lighting", {0.0});
        g_ScriptLights = savedLights_;
        g_DeviceLights = savedDeviceLights_;
        Shader_FreeAll();
        calls_.reset();
        DisplayTest::TearDown();
    }

    const RValue& Call(const char* name, const std::vector<CallArg>& args) { return calls_->Call(name, args); }

    // Points are row vectors, so the offset sits in items 12 and 13. Translation(0, 0) is the
    // identity.
    static std::vector<double> Translation(double x, double y) {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    }

    std::unique_ptr<GraphicsCaller> calls_;
    ScriptLightTable savedLights_{};
    DeviceLightState savedDeviceLights_{};
};

TEST_F(TransformLightDisplayTest, TheWorldMatrixMovesWhatIsDrawn) {
    Frame([&] {
        GR_Draw_Clear(kBlack);
        Call("draw_set_colour", {255.0});
        // Index 2 is the world matrix; index 1, used in the next test, is the projection.
        Call("matrix_set", {2.0, Translation(10, 5)});
        // Corners 0 to 9 moved by (10, 5) cover 10 to 19 and 5 to 14, the rectangle the second
        // frame draws directly.
        Call("draw_rectangle", {0.0, 0.0, 9.0, 9.0, 0.0});
        EXPECT_EQ(Call("matrix_get", {2.0}).array->items[12].real, 10);
        // Without the identity here the second frame would be shifted too and the comparison would
        // mean nothing.
        Call("matrix_set", {2.0, Translation(0, 0)});
    });
    const testimage::Image moved = BackBuffer();
    Frame([&] {
        GR_Draw_Clear(kBlack);
        Call("draw_set_colour", {255.0});
        Call("draw_rectangle", {10.0, 5.0, 19.0, 14.0, 0.0});
    });
    const testimage::Image placed = BackBuffer();
    EXPECT_EQ(moved.At(10, 5), 0xFF0000FFu);
    // This pixel lies in the rectangle as given, so it would be red if the matrix were ignored.
    EXPECT_EQ(moved.At(5, 5), kBlack);
    EXPECT_TRUE(testimage::Matches(moved, placed, {}, "world_matrix"));
    EXPECT_TRUE(GR_ViewDirty) << "a world matrix set by a script has the views rebuilt";
    // The flag is global and would otherwise stay set after this test.
    GR_ViewDirty = false;
}

TEST_F(TransformLightDisplayTest, ANewProjectionChangesWhatCullingKeeps) {
    GR_D3D_Start_Frame();
    // Twice the screen, about the same centre.
    const RValue& ortho = Call("matrix_build_projection_ortho", {128.0, -96.0, 1.0, 32000.0});
    std::vector<double> wide;
    for (int i = 0; i < 16; ++i) wide.push_back(ortho.array->items[i].real);
    Call("matrix_set", {1.0, wide});
    // The size is that of the projection, with the height positive although -96 was passed to flip
    // y.
    EXPECT_NEAR(g_CurrentViewRect.width, 128, 0.01);
    EXPECT_NEAR(g_CurrentViewRect.height, 96, 0.01);
    // The screen's view looks at its centre (32, 24).
    EXPECT_NEAR(g_VisibleBounds.left, -32, 1);
    // Half the size either side of the centre: 32 - 64 = -32 and 32 + 64 = 96 across, 24 - 48 =
    // -24 and 24 + 48 = 72 down.
    EXPECT_NEAR(g_VisibleBounds.top, -24, 1);
    EXPECT_NEAR(g_VisibleBounds.right, 96, 1);
    EXPECT_NEAR(g_VisibleBounds.bottom, 72, 1);
    float projection[16];
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 128);
    GR_D3D_Finish_Frame(false);
}

// Three quads of white vertices under one red directional light shining into the screen, over a
// dark grey ambient: facing the viewer (lit), turned sideways and facing away (ambient only).
TEST_F(TransformLightDisplayTest, ALitModelDrawsItsGolden) {
    Call("draw_light_define_ambient", {double(0x202020)});
    Call("draw_light_define_direction", {0.0, 0.0, 0.0, 2.0, double(0x0000FF)});
    Call("draw_light_enable", {0.0, 1.0});
    Call("draw_set_lighting", {1.0});
    Frame([] {
        GR_Draw_Clear(kBlack);
        const struct {
            float x0, x1, nx, nz;
        } quads[] = {{2, 20, 0, -1}, {22, 40, 1, 0}, {42, 60, 0, 1}};
        // Room for exactly three quads of six vertices; the loop advances v through all 18, so
        // another quad needs a larger count here.
        auto* v = reinterpret_cast<Vertex3D*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_3D, 6 * 3));
        for (const auto& q : quads) {
            const float corners[6][2] = {{q.x0, 8}, {q.x1, 8}, {q.x0, 40}, {q.x1, 8}, {q.x1, 40}, {q.x0, 40}};
            for (const auto& c : corners) *v++ = {c[0], c[1], 0, q.nx, 0, q.nz, 0xFFFFFFFFu, 0, 0};
        }
    });
    const testimage::Image image = BackBuffer();
    // Red is 0x20 of ambient plus the full light, which clamps at 0xFF, while green and blue keep
    // the ambient's 0x20.
    EXPECT_EQ(image.At(10, 24), 0xFF2020FFu) << "the light's red over the ambient";
    EXPECT_EQ(image.At(30, 24), 0xFF202020u);
    EXPECT_EQ(image.At(50, 24), 0xFF202020u);
    EXPECT_TRUE(testimage::MatchesGolden(image, "lit_quads"));
}

TEST_F(TransformLightDisplayTest, AGameShaderReceivesTheDefinedLight) {
    datafile::ShaderDef def;
    const datafile::ShaderStage vertex = Stage(kLightsVertex, true), pixel = Stage(kLightsPixel, false);
    def.name = "sh_lights";
    def.type = 2;
    def.vertexBlob = vertex.blob;
    def.pixelBlob = pixel.blob;
    def.attributes = vertex.inputs;
    datafile::DataFileWriter writer;
    datafile::WriteShaders(writer, {def});
    // The definition is written to a data file and read back from its chunk, so the shader arrives
    // by way of Shader_Load. The load is asserted because shader_set below needs shader 0 to
    // exist.
    std::vector<uint8_t> file = writer.Build();
    Shader_Init();
    ASSERT_TRUE(ReadChunk(file, ChunkTag("SHDR"), Shader_Load));

    // (3, 0, -4) normalised is (0.6, 0, -0.8); game shaders get it negated.
    Call("draw_light_define_direction", {0.0, 3.0, 0.0, -4.0, double(0x00FF80)});
    Call("draw_light_enable", {0.0, 1.0});
    Frame([&] {
        GR_Draw_Clear(kBlack);
        Call("shader_set", {0.0});
        Rectangle(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
        // Vertices can wait in the batch, so they are flushed while the game shader is still set;
        // after shader_reset they would not be drawn with it.
        GR_VertexBuilder_Flush();
        Call("shader_reset", {});
    });
    const testimage::Image image = BackBuffer();
    // One step of tolerance per channel absorbs rounding, as 0.5 * 255 is 127.5. Alpha is not
    // compared.
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        const int channels[3] = {int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF)};
        const int expected[3] = {r, g, b};
        for (int i = 0; i < 3; ++i)
            if (std::abs(channels[i] - expected[i]) > 1) return ::testing::AssertionFailure() << std::hex << pixel;
        return ::testing::AssertionSuccess();
    };
    // The shader maps d to d * 0.5 + 0.5: -0.6 gives 0.2 or 51, 0 gives 0.5 or about 128, and 0.8
    // gives 0.9 or about 230.
    EXPECT_TRUE(near(image.At(10, 20), 51, 128, 230)) << "direction (-0.6, 0, 0.8)";
    // 0x00FF80 has 0x80 in its low byte, which is red, so red is 128, green 255 and blue 0.
    EXPECT_TRUE(near(image.At(50, 20), 128, 255, 0)) << "colour (0.5, 1, 0)";
}

}  // namespace
