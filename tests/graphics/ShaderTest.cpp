/*
 * Takes shaders from source text to drawn pixels: the fixture turns GLSL into stage blobs, writes
 * them as a SHDR chunk, loads that chunk into the shader table and then calls the script builtins
 * by name. Uniform setters act on the shader in force, so a test selects one with shader_set
 * before writing, and the result is read from that shader's CPU copy of its buffers. Drawing is
 * judged by the back buffer and by the draw counter. Queued vertices are drawn at a flush, so
 * where a test flushes decides which state a quad is drawn with.
 */
#include "DisplayFixture.h"

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "functions/BuiltinCalls.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/state/ScriptLights.h"
#include "graphics/textures/TextureTable.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/instances/EventContext.h"
#include "support/ChunkWalk.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// Colours hold red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// Positions through the world-view-projection matrix, colours tinted by a pixel-stage uniform. The
// matrix uniform carries a leading underscore, as some shader compilers name it.
constexpr const char* kTintVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 _ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "out vec4 vColour;\n"
    "void main() { gl_Position = _ov_Matrices[4] * vec4(POSITION0, 1.0); vColour = COLOR0; }\n";
// Under std140 each vec2 of u_pairs takes 16 bytes, which puts u_tint at offset 0, u_pairs at 16,
// u_matrix at 64 and ov_AmbientColour at 128. The u_pairs term is multiplied by zero: the array is
// used, but the colour stays vColour * u_tint.
constexpr const char* kTintPixel =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants0 { vec4 u_tint; vec2 u_pairs[3]; mat4 u_matrix; vec4 ov_AmbientColour; };\n"
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vColour * u_tint + vec4(u_pairs[2], 0.0, 0.0) * 0.0; }\n";

// Red from the base texture, green from a second sampler.
constexpr const char* kTwoVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "in vec2 TEXCOORD0;\n"
    "out vec2 vUv;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vUv = TEXCOORD0; }\n";
// The defines tie each sampler name to a numbered slot, and the lookups below expect those numbers
// as stages: 0 for s_base and 2 for s_second. Stage 1 is skipped, so a stage number cannot be
// mistaken for the sampler's position in the list.
constexpr const char* kTwoPixel =
    "#version 330 core\n"
    "#define s_base PSTexture0\n"
    "#define s_second PSTexture2\n"
    "uniform sampler2D s_base;\n"
    "uniform sampler2D s_second;\n"
    "in vec2 vUv;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vec4(texture(s_base, vUv).r, texture(s_second, vUv).g, 0.0, 1.0); }\n";

// The undeclared name does not stop the stage from being built into a blob. The failure appears
// only once the shader has been loaded, which is what the error test needs.
constexpr const char* kBrokenPixel = "#version 330 core\nout vec4 outColour;\nvoid main() { outColour = nope; }\n";

// A failed build is reported but does not end the function, so the stage comes back in whatever
// condition the builder left it.
datafile::ShaderStage Stage(const char* source, bool vertex) {
    datafile::ShaderStage stage;
    std::string error;
    int line = 0;
    EXPECT_TRUE(datafile::BuildShaderStage(source, vertex, stage, error, line)) << error;
    return stage;
}

// Only the blobs and the vertex inputs are taken from the stages, so a change to a stage's def
// counts only after its blob has been written again. The type decides matrix order: type 1
// receives matrices transposed.
datafile::ShaderDef Def(const char* name, const datafile::ShaderStage& vertex, const datafile::ShaderStage& pixel,
                        int32_t type = 2) {
    datafile::ShaderDef d;
    d.name = name;
    d.type = type;
    d.vertexBlob = vertex.blob;
    d.pixelBlob = pixel.blob;
    d.attributes = vertex.inputs;
    return d;
}

// The fixture's shaders: 0 tint, (a hole), 1 two samplers, 2 tint as type 1, 3 a broken pixel
// stage, 4 a vertex stage of another device's code, 5 a lone error text.
std::vector<datafile::ShaderDef> FixtureShaders() {
    const datafile::ShaderStage tintVertex = Stage(kTintVertex, true), tintPixel = Stage(kTintPixel, false);
    datafile::ShaderStage twoVertex = Stage(kTwoVertex, true), twoPixel = Stage(kTwoPixel, false);
    // The base sampler as another compiler names it, and a uniform whose buffer does not exist.
    twoPixel.def.samplers[0].name = "sampler__ov_BaseTexture";
    // The lookup test expects -1 for this name, while ov_Matrices in the same stage must still be
    // found.
    twoVertex.def.uniforms.push_back({"u_nowhere", 7, 0, 16, 3, 4, 1, 0});
    // Both blobs are rebuilt here because the renamed sampler and the added uniform exist so far
    // only in the defs.
    twoPixel.blob = datafile::WriteShaderBlob(twoPixel.def);
    twoVertex.blob = datafile::WriteShaderBlob(twoVertex.def);
    datafile::ShaderStage foreign = tintVertex;
    // DXBC is the tag that opens Direct3D bytecode, where the other stages carry GLSL text. The
    // length of 7 covers the four letters and the three bytes after them.
    foreign.def.code = std::string("DXBC\x01\x02\x03", 7);
    foreign.blob = datafile::WriteShaderBlob(foreign.def);
    datafile::ShaderDef hole;
    // An empty entry takes no index when loaded, so these seven entries become six shaders and
    // sh_two, third in the list, is shader 1.
    hole.empty = true;
    datafile::ShaderDef lone;
    lone.name = "sh_lone";
    const char why[] = "not built for this target";
    // The range includes the terminating zero. This text stands where a stage blob would be, and
    // loading keeps it as the shader's error text.
    lone.vertexBlob.assign(why, why + sizeof why);
    return {Def("sh_tint", tintVertex, tintPixel),
            hole,
            Def("sh_two", twoVertex, twoPixel),
            Def("sh_tint_t", tintVertex, tintPixel, 1),
            Def("sh_broken", tintVertex, Stage(kBrokenPixel, false)),
            Def("sh_foreign", foreign, tintPixel),
            lone};
}

class ShaderTest : public DisplayTest {
protected:
    // The display comes first because the shaders are built for its device. A failed load is fatal
    // here, so the test body does not run against a partly filled table.
    void SetUp() override {
        DisplayTest::SetUp();
        Value_InitUnset(&result_);
        Shader_Init();
        datafile::DataFileWriter writer;
        datafile::WriteShaders(writer, FixtureShaders());
        file_ = writer.Build();
        ASSERT_TRUE(ReadChunk(file_, ChunkTag("SHDR"), Shader_Load));
    }
    void TearDown() override {
        Shader_FreeAll();
        Value_Free(&result_);
        Code_Function_FreeAll();
        DisplayTest::TearDown();
    }

    // The arguments are freed once the builtin returns, so a caller passes values it no longer
    // needs. The answer lives in result_ and the next call overwrites it: read it before calling
    // again.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        const RValue& answer = CallBuiltinByName(result_, name, args);
        for (RValue& arg : args) Value_Free(&arg);
        return answer;
    }
    const RValue& Call(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args(reals.size());
        size_t i = 0;
        for (double real : reals) Value_InitReal(&args[i++], real);
        return Call(name, std::move(args));
    }
    double Real(const char* name, std::initializer_list<double> reals) { return Call(name, reals).real; }
    static RValue Text(const char* text) {
        RValue value;
        Value_InitUnset(&value);
        Value_SetString(&value, text);
        return value;
    }
    // Shares its name with the helper above but works the other way: this one makes an argument
    // out of a number, the other calls a builtin and reads the number it returns.
    static RValue Real(double real) { return RealValue(real); }
    // The value owns its array. Passed through Call, it is freed together with the other
    // arguments.
    static RValue Array(std::vector<double> reals) {
        RValue value;
        Value_InitUnset(&value);
        Graphics_ArrayFromReals(value, int32_t(reals.size()), reals.data());
        return value;
    }
    // Handles come back as script numbers, hence the double. The answer is -1 when the shader has
    // no uniform of that name.
    double Uniform(int32_t shader, const char* name) { return Call("shader_get_uniform", {Real(shader), Text(name)}).real; }

    // The bytes of a uniform in its CPU copy.
    static std::vector<float> Copy(int32_t shader, int32_t handle, size_t floats) {
        // A script index is not a device index: the table entry's backendShader leads to the
        // device shader, which owns the uniform list and the buffer copies.
        const DeviceShader* device = GR_Shader_Get(Shader_Get(shader)->backendShader);
        const ShaderUniform& u = device->uniforms[size_t(handle)];
        std::vector<float> out(floats);
        // The offset is in bytes and nothing is checked, so the handle must not be -1 and the
        // floats asked for must fit in the buffer. Asking for more than one element also returns
        // the padding in between, which the padding test relies on.
        std::memcpy(out.data(), device->buffers[size_t(u.buffer)].copy.data() + u.offset, floats * 4);
        return out;
    }

    // A quad over the whole target in the 24-byte format, sampling the texture.
    static void TexturedQuad(int32_t texture) {
        auto* v = reinterpret_cast<VertexTextured*>(GR_VertexBuilder_Alloc(
            PRIMITIVE_TRIANGLE_STRIP, GR_Texture_Get_Device_Texture(texture), VERTEX_FORMAT_TEXTURED, 4));
        const float corners[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
        // Each vertex is u, v, colour, x, y, z: 8 + 4 + 12 = 24 bytes. Dividing a corner by the
        // target size gives texture coordinates of exactly 0 or 1.
        for (int i = 0; i < 4; ++i) v[i] = {corners[i][0] / kWidth, corners[i][1] / kHeight, kWhite, corners[i][0], corners[i][1], 0};
    }
    // With a single texel every coordinate samples the same colour, so filtering cannot affect the
    // expected pixels.
    static int32_t Texture(uint32_t colour) {
        return GR_Texture_Create_From_Pixels(1, 1, reinterpret_cast<const uint8_t*>(&colour), 4, SURFACE_RGBA8);
    }

    RValue result_;
    std::vector<uint8_t> file_;
};

}  // namespace

TEST_F(ShaderTest, TheChunkBuildsTheTableAndLookupsFindBuiltinNamesUnderTheirOtherSpellings) {
    // The hole takes no index.
    ASSERT_EQ(Shader_Count(), 6);
    EXPECT_STREQ(Shader_GetName(1), "sh_two");
    // Six shaders have indices 0 to 5, so 6 is the first one past the end.
    EXPECT_STREQ(Shader_GetName(6), "<undefined>");
    EXPECT_EQ(Shader_Find("sh_broken"), 3);
    const Shader* two = Shader_Get(1);
    EXPECT_EQ(two->baseTextureStage, 0);
    EXPECT_EQ(Call("shader_get_sampler_index", {Real(1), Text("s_second")}).real, 2);
    EXPECT_EQ(Call("shader_get_sampler_index", {Real(1), Text("ov_BaseTexture")}).real, 0);
    EXPECT_GE(Shader_Get(0)->builtinUniforms[SHADER_UNIFORM_MATRICES], 0);
    // The source spells the name _ov_Matrices, yet the built-in slot and the script lookup must
    // arrive at the same handle.
    EXPECT_EQ(Shader_Get(0)->builtinUniforms[SHADER_UNIFORM_MATRICES], Uniform(0, "ov_Matrices"));
    EXPECT_GE(Shader_Get(0)->builtinUniforms[SHADER_UNIFORM_AMBIENT_COLOUR], 0);
    EXPECT_EQ(Shader_Get(0)->builtinUniforms[SHADER_UNIFORM_LIGHTS_COLOUR], -1);
    // A uniform whose buffer index is out of range is no uniform of the shader.
    EXPECT_EQ(Uniform(1, "u_nowhere"), -1);
    EXPECT_GE(Uniform(1, "ov_Matrices"), 0);
    EXPECT_EQ(Real("shader_is_compiled", {0}), 1);
    EXPECT_EQ(Real("shader_is_compiled", {1}), 1);
    EXPECT_EQ(Real("shaders_are_supported", {}), 1);
}

TEST_F(ShaderTest, ShadersThatCannotDrawKeepTheirIndexAndReportTheirStageWhenSelected) {
    struct Case {
        int32_t index;
        const char* errorText;
        const char* framed;
    };
    const Case cases[] = {
        {3, "Pixel shader not compatible with this device",
         "ERROR!!! :: FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_broken\n\n\nPixel shader not compatible"},
        {4, "Vertex shader not compatible with this device",
         "ERROR!!! :: FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_foreign\n\n\nVertex shader not compatible"},
        {5, "not built for this target",
         "ERROR!!! :: FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_lone\n\n\nnot built for this target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorText);
        EXPECT_EQ(Real("shader_is_compiled", {double(c.index)}), 0);
        EXPECT_STREQ(Shader_Get(c.index)->errorText, c.errorText);
        // A new capture for each case, so that the first line belongs to this shader's report.
        ReportCapture capture;
        Frame([&] {
            GR_D3D_Clear(kBlack, 1.0f, 0, 1);
            Call("shader_set", {double(c.index)});
            // The shader is current although it cannot draw: a draw under it draws nothing.
            EXPECT_EQ(g_ShaderState.current, Shader_Get(c.index));
            // Counted after the selection, so only the rectangle can change the number. The flush
            // before the comparison is needed, because a quad still waiting in the queue would
            // leave the count unchanged for the wrong reason.
            const uint64_t before = Draws();
            Rectangle(0, 0, kWidth, kHeight, kWhite);
            GR_VertexBuilder_Flush();
            EXPECT_EQ(Draws(), before);
            Call("shader_reset", {});
        });
        ASSERT_FALSE(capture.Lines().empty());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the line may vary.
        EXPECT_EQ(capture.Lines()[0].rfind(c.framed, 0), 0u) << capture.Lines()[0];
        EXPECT_EQ(BackBuffer().At(10, 10), kBlack);
    }
    // The event in progress is back after the report.
    EXPECT_NE(Event_Context.type, EVENT_TYPE_SHADER_COMPILE);
}

TEST_F(ShaderTest, AUniformSetAfterSelectingTintsTheQuad) {
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        // Without a shader the setter does nothing.
        Call("shader_set_uniform_f", {Uniform(0, "u_tint"), 0.0, 0.0, 0.0, 0.0});
        Call("shader_set", {0});
        const double tint = Uniform(0, "u_tint");
        EXPECT_EQ(Copy(0, int32_t(tint), 4), (std::vector<float>{0, 0, 0, 0}));
        Call("shader_set_uniform_f", {tint, 1.0, 0.5, 0.0, 1.0});
        Rectangle(0, 0, 32, kHeight, kWhite);
        // Draws the left half while the first tint is still set. The right half needs no flush of
        // its own, since shader_reset draws what is waiting.
        GR_VertexBuilder_Flush();
        Call("shader_set_uniform_f", {tint, 0.0, 0.0, 1.0, 1.0});
        Rectangle(32, 0, kWidth, kHeight, kWhite);
        Call("shader_reset", {});
    });
    const testimage::Image image = BackBuffer();
    // The tint 1, 0.5, 0 turns white into red 0xFF, green 0x80 (127.5 rounded up) and blue 0.
    EXPECT_EQ(image.At(10, 10), 0xFF0080FFu);
    EXPECT_EQ(image.At(50, 10), 0xFFFF0000u);
}

TEST_F(ShaderTest, TheBaseTextureAndASecondSamplerBothReachThePixels) {
    const int32_t red = Texture(0xFF0000FFu), green = Texture(0xFF00FF00u);
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Call("shader_set", {1});
        const double stage = Call("shader_get_sampler_index", {Real(1), Text("s_second")}).real;
        Call("texture_set_stage", {stage, double(green)});
        TexturedQuad(red);
        Call("shader_reset", {});
    });
    // Yellow needs both textures on their proper stages. If they were swapped, the shader would
    // read red from the green texture and green from the red one, and the pixel would be black.
    EXPECT_EQ(BackBuffer().At(30, 20), 0xFF00FFFFu);
}

TEST_F(ShaderTest, AQuadPlacedThroughTheMatrixUniformLandsOnTheTranslatedPixels) {
    // The translation sits in elements 12 to 14. It moves the 16 x 16 rectangle to x 32..47 and y
    // 24..39, so (47, 39) is its last pixel and (49, 25) lies outside.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 32, 24, 0, 1};
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Call("shader_set", {0});
        Call("shader_set_uniform_f", {Uniform(0, "u_tint"), 1.0, 1.0, 1.0, 1.0});
        GR_D3D_Set_Matrix(MATRIX_WORLD, world);
        Rectangle(0, 0, 16, 16, kWhite);
        Call("shader_reset", {});
        float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The world matrix does not belong to the shader and would stay in force after the reset,
        // so it is put back by hand.
        GR_D3D_Set_Matrix(MATRIX_WORLD, identity);
    });
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(image.At(33, 25), kWhite);
    EXPECT_EQ(image.At(47, 39), kWhite);
    EXPECT_EQ(image.At(5, 5), kBlack);
    EXPECT_EQ(image.At(49, 25), kBlack);
}

// A game shader's draw sends only what it needs; a matrix set before it must still reach the
// built-in shaders' constant buffers at their next draw.
TEST_F(ShaderTest, AMatrixSetBeforeAGameShaderDrawReachesTheNextBuiltinDraw) {
    constexpr uint32_t kRed = 0xFF0000FFu;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 32, 24, 0, 1};
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Rectangle(0, kHeight - 2, 2, kHeight, kWhite);  // the built-in buffers now hold the identity
        // The quad has to be drawn before the matrix changes, or the built-in buffers would not
        // yet hold the old matrix that this test tries to catch.
        GR_VertexBuilder_Flush();
        Call("shader_set", {0});
        Call("shader_set_uniform_f", {Uniform(0, "u_tint"), 1.0, 1.0, 1.0, 1.0});
        GR_D3D_Set_Matrix(MATRIX_WORLD, world);
        Rectangle(0, 0, 16, 16, kWhite);
        Call("shader_reset", {});
        // Moved by (32, 24), this rectangle covers x 52..59 and y 24..31, so (53, 25) is red.
        // Drawn with a stale identity matrix it would colour (21, 1) instead.
        Rectangle(20, 0, 28, 8, kRed);
        GR_VertexBuilder_Flush();
        GR_D3D_Set_Matrix(MATRIX_WORLD, identity);
    });
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(image.At(33, 25), kWhite);
    EXPECT_EQ(image.At(53, 25), kRed) << "the built-in draw used the matrices the game shader left pending";
    EXPECT_EQ(image.At(21, 1), kBlack);
}

TEST_F(ShaderTest, UniformWritesFollowThePaddingAndTranspositionRules) {
    ReportCapture capture;
    Call("shader_set", {0});
    const double pairs = Uniform(0, "u_pairs");
    // Six floats fill three 16-byte slots; one float is too little and writes nothing.
    Call("shader_set_uniform_f_array", {Real(pairs), Array({1, 2, 3, 4, 5, 6})});
    // Each pair starts a new group of four floats and the two after it stay 0. Ten floats reach
    // from the first pair to the end of the third: 4 + 4 + 2.
    EXPECT_EQ(Copy(0, int32_t(pairs), 10), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6}));
    Call("shader_set_uniform_f_array", {Real(pairs), Array({9})});
    EXPECT_EQ(Copy(0, int32_t(pairs), 1), (std::vector<float>{1}));
    EXPECT_NE(std::find(capture.Lines().begin(), capture.Lines().end(),
                        "Trying to set too little data for shader uniform u_pairs...\n"),
              capture.Lines().end());

    // Matrix arrays: 20 numbers set one matrix; 15 are refused.
    std::vector<double> numbers(20);
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = double(i);
    // rows keeps the numbers in the order given and columns is the transpose: element 1 is 1 in
    // rows and 4 in columns.
    std::vector<float> rows(16), columns(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[size_t(r * 4 + c)] = float(r * 4 + c), columns[size_t(r * 4 + c)] = float(c * 4 + r);
    const double matrix = Uniform(0, "u_matrix");
    Call("shader_set_uniform_matrix_array", {Real(matrix), Array(numbers)});
    EXPECT_EQ(Copy(0, int32_t(matrix), 16), rows);
    // A second capture, because the first already holds the message about u_pairs and the refusal
    // must be the first line here.
    ReportCapture refusals;
    Call("shader_set_uniform_matrix_array", {Real(matrix), Array(std::vector<double>(15, 7.0))});
    EXPECT_EQ(Copy(0, int32_t(matrix), 16), rows);
    ASSERT_FALSE(refusals.Lines().empty());
    EXPECT_NE(refusals.Lines()[0].find("Illegal array count"), std::string::npos);

    // A shader of type 1 takes its matrices transposed.
    Call("shader_set", {2});
    // The handle was looked up for shader 0. It also fits shader 2, which is made from the same
    // two stages.
    Call("shader_set_uniform_matrix_array", {Real(matrix), Array(numbers)});
    EXPECT_EQ(Copy(2, int32_t(matrix), 16), columns);
    Call("shader_reset", {});
}

TEST_F(ShaderTest, ValueCountsAreClampedToTheValuesGiven) {
    Call("shader_set", {0});
    const double tint = Uniform(0, "u_tint");
    Call("shader_set_uniform_f", {tint, 1, 2, 3, 4});
    // Only the handle: nothing is set. Six values: the first four are.
    Call("shader_set_uniform_f", {tint});
    EXPECT_EQ(Copy(0, int32_t(tint), 4), (std::vector<float>{1, 2, 3, 4}));
    Call("shader_set_uniform_f", {tint, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(Copy(0, int32_t(tint), 4), (std::vector<float>{5, 6, 7, 8}));
    const RValue one = Real(11), handle = Real(tint);
    // Calling the setter directly lets the count disagree with the array. A count of 1 covers just
    // the handle, so 11 is not written although it is there; a count of 2 writes it to the first
    // component.
    const RValue* direct[] = {&handle, &one};
    Shader_SetUniformF(1, direct);
    EXPECT_EQ(Copy(0, int32_t(tint), 4), (std::vector<float>{5, 6, 7, 8}));
    Shader_SetUniformF(2, direct);
    EXPECT_EQ(Copy(0, int32_t(tint), 1), (std::vector<float>{11}));
    Call("shader_reset", {});
}

TEST_F(ShaderTest, BufferReadsStopAtTheBuffersEnd) {
    Call("shader_set", {0});
    const double tint = Uniform(0, "u_tint");
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Four floats need 16 bytes: the first buffer holds them exactly, while in the second the last
    // float would end one byte past the end.
    const int32_t exact = Buffer_Create(16, 0, 1), shorter = Buffer_Create(15, 0, 1);
    std::memcpy(Buffer_Get(exact)->data, values, 16);
    Call("shader_set_uniform_f_buffer", {tint, double(exact), 0, 4});
    EXPECT_EQ(Copy(0, int32_t(tint), 4), (std::vector<float>(values, values + 4)));
    ReportCapture capture;
    Call("shader_set_uniform_f_buffer", {tint, double(shorter), 0, 4});
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].find("Illegal Buffer Count 4. Trying to read outside of the buffer."), std::string::npos);
    Buffer_Free(exact);
    Buffer_Free(shorter);
    Call("shader_reset", {});
}

TEST_F(ShaderTest, SelectionFlushesOnlyWhenTheShaderInForceChanges) {
    Frame([&] {
        // Queues a rectangle and then runs the action. If the action flushes, the count rises by
        // one; if it does not, the rectangle stays queued for a later call.
        auto drawsAround = [&](auto action) {
            Rectangle(0, 0, 8, 8, kWhite);
            const uint64_t before = Draws();
            action();
            return Draws() - before;
        };
        EXPECT_EQ(drawsAround([&] { Call("shader_set", {0}); }), 1u);
        // Selected, before anything is drawn.
        EXPECT_EQ(Real("shader_current", {}), 0);
        EXPECT_EQ(drawsAround([&] { Call("shader_set", {0}); }), 0u);
        // Two rectangles are waiting by now, as the call before left its own behind, and they
        // still go out as one draw.
        EXPECT_EQ(drawsAround([&] { Call("shader_set", {-1}); }), 1u);
        EXPECT_EQ(Real("shader_current", {}), -1);
        // With no shader: -1 changes nothing, and the reset still flushes.
        EXPECT_EQ(drawsAround([&] { Call("shader_set", {-1}); }), 0u);
        EXPECT_EQ(drawsAround([&] { Call("shader_reset", {}); }), 1u);
        GR_VertexBuilder_Flush();
    });
    ReportCapture capture;
    // The table ends at index 5, so 6 is the first handle to be refused.
    Call("shader_set", {6});
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].find("Illegal shader handle"), std::string::npos);
}

TEST_F(ShaderTest, LightChangesReachAShaderWhenItNextBecomesCurrent) {
    const ScriptLightTable saved = g_ScriptLights;
    Call("shader_set", {0});
    const int32_t ambient = Shader_Get(0)->builtinUniforms[SHADER_UNIFORM_AMBIENT_COLOUR];
    EXPECT_EQ(Copy(0, ambient, 4), (std::vector<float>{1, 1, 1, 1}));
    g_ScriptLights.ambient = 0x00FF0000u;
    // Writing the light table does not touch a shader that is already selected; its copy keeps the
    // old white.
    EXPECT_EQ(Copy(0, ambient, 4), (std::vector<float>{1, 1, 1, 1}));
    // The reset makes the next shader_set a real change of shader, and that is when the copy is
    // brought up to date.
    Call("shader_reset", {});
    Call("shader_set", {0});
    // 0x00FF0000 unpacked from the lowest byte gives red 0, green 0 and blue 1. The zero top byte
    // becomes an alpha of 0.
    EXPECT_EQ(Copy(0, ambient, 4), (std::vector<float>{0, 0, 1, 0}));
    Call("shader_reset", {});
    g_ScriptLights = saved;
}

TEST_F(ShaderTest, TextureStagesAndTexelSizesJudgeTheWholeHandle) {
    const int32_t green = Texture(0xFF00FF00u);
    // A handle that names no texture gives a texel size of 1, the same answer as the 1 x 1 texture
    // below.
    EXPECT_EQ(Real("texture_get_texel_width", {-1}), 1.0);
    EXPECT_EQ(Real("texture_get_texel_height", {double(green)}), 1.0);
    // Stage -1 changes nothing.
    Call("texture_set_stage", {-1, double(green)});
    Call("texture_set_stage", {3, double(green)});
    EXPECT_EQ(g_RenderStates.textures[3], GR_Texture_Get_Device_Texture(green));
    // A handle whose low 32 bits name the texture but which is no index binds nothing.
    Call("texture_set_stage", {3, double((int64_t(1) << 32) + green)});
    EXPECT_EQ(g_RenderStates.textures[3], GR_Texture_Get_Device_Texture(green));
    // A texture handle of -1 clears the stage, whereas a stage of -1 makes the call do nothing.
    Call("texture_set_stage", {3, -1});
    EXPECT_EQ(g_RenderStates.textures[3], nullptr);
}

TEST_F(ShaderTest, AfterADeviceLossTheShaderDrawsTheSamePixelsWithItsUniforms) {
    // Sets no shader and no uniform, so its second use depends on both having survived the loss.
    auto draw = [&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Rectangle(8, 8, 40, 30, kWhite);
    };
    Call("shader_set", {0});
    Call("shader_set_uniform_f", {Uniform(0, "u_tint"), 0.0, 1.0, 0.5, 1.0});
    Frame(draw);
    const testimage::Image before = BackBuffer();
    EXPECT_EQ(before.At(20, 20), 0xFF80FF00u);
    DisplayDevice_InjectLoss(DXGI_ERROR_DEVICE_REMOVED, DXGI_ERROR_DEVICE_HUNG);
    // An empty frame between the loss and the redraw, so that the picture compared below is not
    // drawn in the first frame after the loss.
    Frame([&] {});
    Frame(draw);
    EXPECT_TRUE(testimage::Matches(BackBuffer(), before, {}, "recovered"));
    Call("shader_reset", {});
}

TEST_F(ShaderTest, EveryBuiltinIsRegisteredWithItsCount) {
    // A count of -1 marks a builtin that takes a varying number of arguments: the tests above pass
    // shader_set_uniform_f anything from the handle alone to the handle and six values.
    static constexpr Registration kExpected[] = {
        {"shader_set", 1},
        {"shader_reset", 1},
        {"shader_current", 0},
        {"shader_get_name", 1},
        {"shader_get_uniform", 2},
        {"shader_get_sampler_index", 2},
        {"shader_is_compiled", 1},
        {"shaders_are_supported", 0},
        {"shader_set_uniform_f", -1},
        {"shader_set_uniform_i", -1},
        {"shader_set_uniform_f_array", 2},
        {"shader_set_uniform_i_array", 2},
        {"shader_set_uniform_f_buffer", 4},
        {"shader_set_uniform_matrix", 1},
        {"shader_set_uniform_matrix_array", 2},
        {"texture_set_stage", 2},
        {"texture_get_texel_width", 1},
        {"texture_get_texel_height", 1},
    };
    ExpectRegisteredOnceInOrder(kExpected);
}
