/*
 * Drives vertex formats and vertex buffers mostly through the builtins, called by name as a game
 * would, and checks the result at four points: the bytes stored, the reports made, the batches
 * sent and the pixels drawn. A test usually builds a format, begins a buffer with it, writes
 * elements, ends it and submits it. Reports are compared as whole ordered lists, so the order of
 * the calls in a test is part of what it expects, and an extra report fails it. The fixture's two
 * shaders are reached by their place in the data it writes, 0 for the ribbon and 1 for the
 * coloured one.
 */
#include "DisplayFixture.h"

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "functions/BufferBuiltins.h"
#include "functions/BuiltinCalls.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "graphics/vertexbuffers/VertexBuiltins.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/ReportCapture.h"
#include "runtime/containers/GameDataView.h"
#include "support/BatchCapture.h"
#include "support/ChunkWalk.h"

#include <cstring>

namespace {

// Opaque black with the alpha in the top byte; frames are cleared to it, so a pixel that still
// holds it was not drawn on.
constexpr uint32_t kBlack = 0xFF000000u;

// A ribbon shader of the trails' kind: a position and a texture coordinate, no colour. The texture
// coordinate becomes the colour so that the drawing shows both.
constexpr const char* kRibbonVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec2 TEXCOORD0;\n"
    "out vec2 vUv;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vUv = TEXCOORD0; }\n";
// Blue is fixed at 1 so that even the corner where both texture coordinates are 0 differs from the
// black clear colour.
constexpr const char* kRibbonPixel =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vec4(vUv.x, vUv.y, 1.0, 1.0); }\n";

// A shader that reads a colour, which the trails' format lacks.
constexpr const char* kColourVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "out vec4 vColour;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vColour = COLOR0; }\n";
constexpr const char* kColourPixel =
    "#version 330 core\n"
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vColour; }\n";

// Builds both stages from source and joins them into one definition. The attribute list is taken
// from the inputs found in the vertex stage, so it follows the shader text and needs no separate
// upkeep. A build failure is recorded with the builder's error text but does not stop the
// function, which still returns a definition.
datafile::ShaderDef FixtureShader(const char* name, const char* vertexSource, const char* pixelSource) {
    datafile::ShaderStage vertex, pixel;
    std::string error;
    int line = 0;
    EXPECT_TRUE(datafile::BuildShaderStage(vertexSource, true, vertex, error, line)) << error;
    EXPECT_TRUE(datafile::BuildShaderStage(pixelSource, false, pixel, error, line)) << error;
    datafile::ShaderDef d;
    d.name = name;
    d.type = 2;
    d.vertexBlob = vertex.blob;
    d.pixelBlob = pixel.blob;
    d.attributes = vertex.inputs;
    return d;
}

class VertexBufferTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The result slot has to be a valid value before the first builtin call, since Real hands
        // the same slot to each call.
        Value_InitUnset(&result_);
        Code_Function_AddAll(Vertex_Builtins);
        Shader_Init();
        Buffer_Init();
        VertexBuffer_ConnectBuffers();
        datafile::DataFileWriter writer;
        // The order here fixes the shader numbers used by shader_set: sh_ribbon is 0 and sh_colour
        // is 1. Putting another shader in front would shift both.
        datafile::WriteShaders(writer, {FixtureShader("sh_ribbon", kRibbonVertex, kRibbonPixel),
                                        FixtureShader("sh_colour", kColourVertex, kColourPixel)});
        file_ = writer.Build();
        // The chunk is read out of a member, so its bytes stay in place until after TearDown has
        // freed the shaders.
        ASSERT_TRUE(ReadChunk(file_, ChunkTag("SHDR"), Shader_Load));
    }
    // Empties the global tables that the tests fill, so that ids and formats do not carry over.
    // The base class goes last, mirroring SetUp, so that the frees above run while what it set up
    // is still there.
    void TearDown() override {
        VertexBuffer_DeleteAll();
        VertexFormat_FreeAll();
        Buffer_FreeAll();
        Shader_FreeAll();
        Value_Free(&result_);
        Code_Function_FreeAll();
        DisplayTest::TearDown();
    }

    // Calls a builtin with numbers alone and returns the real field of its result. The kind of the
    // result is not looked at, so the return value means something just for builtins that give a
    // number; for the others it is ignored by the caller.
    double Real(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args(reals.size());
        size_t i = 0;
        for (double real : reals) Value_InitReal(&args[i++], real);
        return CallBuiltinByName(result_, name, args).real;
    }
    // Ids come back as doubles, which hold any int32_t exactly, so the cast loses nothing for
    // them.
    int32_t Int(const char* name, std::initializer_list<double> reals) { return int32_t(Real(name, reals)); }

    // A format made with the builtins from the adders named.
    int32_t Format(std::initializer_list<const char*> adders) {
        // The order of the adders is the order of the elements in the vertex and so decides their
        // offsets. Each adder is called without arguments, which rules out
        // vertex_format_add_custom here.
        Real("vertex_format_begin", {});
        for (const char* adder : adders) Real(adder, {});
        return Int("vertex_format_end", {});
    }
    // Two floats of position and two of texture coordinate, 16 bytes a vertex.
    int32_t TrailFormat() { return Format({"vertex_format_add_position", "vertex_format_add_texcoord"}); }

    // The trail road: a ribbon across the target as a strip of position and texture pairs,
    // written through the direct entries.
    int32_t Ribbon(int32_t format) {
        const int32_t buffer = Int("vertex_create_buffer", {});
        Graphics_VertexBegin(buffer, format);
        // Five columns of two vertices give 10 vertices, a strip of 8 triangles between y 8 and y
        // 40. The first texture coordinate runs 0, 0.25, 0.5, 0.75, 1 from left to right; the
        // second is 0 on the upper edge and 1 on the lower.
        for (int i = 0; i <= 4; ++i) {
            const float x = float(i) * kWidth / 4;
            Graphics_VertexPosition(buffer, x, 8);
            // The texture pair goes through the position entry too. Both elements are two floats,
            // so two calls fill the 16 bytes of a trail vertex; a format with other element sizes
            // would not match this loop.
            Graphics_VertexPosition(buffer, float(i) / 4, 0);
            Graphics_VertexPosition(buffer, x, 40);
            Graphics_VertexPosition(buffer, float(i) / 4, 1);
        }
        Graphics_VertexEnd(buffer);
        return buffer;
    }

    // Shared by the builtin calls made through Real; a later call overwrites it, so the number has
    // to be taken out at once, as Real does.
    RValue result_;
    std::vector<uint8_t> file_;
};

std::vector<std::string> Errors(const ReportCapture& capture) { return capture.Lines(); }

}  // namespace

TEST_F(VertexBufferTest, FormatsTakeFreshIdsAndPackTheirElements) {
    const int32_t first = TrailFormat();
    const VertexFormat* format = VertexFormat_Find(first);
    ASSERT_NE(format, nullptr);
    EXPECT_GE(first, VERTEX_FORMAT_CUSTOM);
    EXPECT_EQ(format->stride, 16);
    // The mask has one bit for each usage: 2 for the position plus 16 for the texture coordinate
    // make 18. The band table further down shows the others, 4 for a colour (2 + 4 = 6) and 8 for
    // a normal (22 + 8 = 30).
    EXPECT_EQ(format->usageMask, 18u);
    EXPECT_EQ(format->elements[0].offset, 0);
    EXPECT_EQ(format->elements[1].offset, 8);
    EXPECT_EQ(GR_VertexFormat_Stride(first), 16);
    // A deleted format's number is not given again.
    Real("vertex_format_delete", {double(first)});
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    // A buffer may still hold the number of a deleted format. As numbers are not reused, such a
    // number is found to be missing instead of naming some newer format.
    EXPECT_EQ(TrailFormat(), first + 1);

    ReportCapture capture;
    Real("vertex_format_begin", {});
    // The limit is 32 elements. The 33rd call is reported and adds nothing, but the format stays
    // open and can be ended: 32 elements of 4 bytes make the stride of 128.
    for (int i = 0; i < 33; ++i) Real("vertex_format_add_custom", {1, 1});
    const int32_t full = Int("vertex_format_end", {});
    EXPECT_EQ(VertexFormat_Find(full)->count, 32);
    EXPECT_EQ(VertexFormat_Find(full)->stride, 128);
    Real("vertex_format_add_position", {});
    // No format is open at this point, yet the report names the type. The arguments are checked
    // before the question of whether a format was started, and the usage in the next line
    // likewise.
    Real("vertex_format_add_custom", {7, 1});
    Real("vertex_format_add_custom", {1, 15});
    Real("vertex_format_end", {});
    Real("vertex_format_begin", {});
    // A second begin is refused while the first format is still open.
    Real("vertex_format_begin", {});
    EXPECT_EQ(Errors(capture), (std::vector<std::string>{
                                   "ERROR!!! :: vertex_format_add_custom(): Too many elements\n",
                                   "ERROR!!! :: vertex_format_add_position(): haven't started a new format.\n",
                                   "ERROR!!! :: vertex_format_add_custom(): illegal types\n",
                                   "ERROR!!! :: vertex_format_add_custom(): illegal usage\n",
                                   "ERROR!!! :: vertex_format_end(): Can't end format, you haven't started one yet.\n",
                                   "ERROR!!! :: vertex_format_begin(): Can't start a new format, still creating another "
                                   "one.\n",
                               }));
}

TEST_F(VertexBufferTest, CheckedWritersPlaceElementsAtTheirOffsetsAndRefuseMisuse) {
    const int32_t format = TrailFormat();
    const int32_t buffer = Int("vertex_create_buffer", {});
    {
        ReportCapture capture;
        Real("vertex_position", {double(buffer), 1, 2});  // before vertex_begin
        Real("vertex_begin", {double(buffer), double(format)});
        // The format declares the position first, so this order draws a warning. It is no more
        // than a warning: the pair is stored, at its own offset.
        Real("vertex_texcoord", {double(buffer), 0.25, 0.5});
        Real("vertex_position", {double(buffer), 3, 4});
        // Starts the second vertex. The repeated position below is refused because this one has
        // been written and the vertex still lacks its texture coordinate.
        Real("vertex_position", {double(buffer), 5, 6});
        Real("vertex_position", {double(buffer), 7, 8});  // the vertex's position again
        Real("vertex_colour", {double(buffer), 0xFF, 1});  // no colour in the format
        // The end is refused because the second vertex has a position and nothing else, so the
        // buffer stays open for writing.
        Real("vertex_end", {double(buffer)});               // half a vertex
        EXPECT_EQ(Errors(capture),
                  (std::vector<std::string>{
                      "ERROR!!! :: VERTEX BUILDER: Must use vertex_begin() before writing to buffer\n",
                      "warning - vertex_texcoord - vertex buffer is being filled out of order, should be filled in same "
                      "order as format declaration\n",
                      "ERROR!!! :: VERTEX BUILDER: element already written, must write the whole vertex first\n\n\n",
                      "ERROR!!! :: VERTEX BUILDER: Vertex format does not contain selected type.\n\n\n",
                      "ERROR!!! :: Must finish writing vertex before end.\n",
                  }));
    }
    const VertexBuffer* b = VertexBuffer_Get(buffer);
    EXPECT_EQ(b->vertexCount, 1);
    EXPECT_EQ(b->writeFormat, format);  // the failed end changed nothing
    float first[4];
    std::memcpy(first, b->data, sizeof first);
    // The texture coordinate was written first but lies at byte 8, behind the position. The
    // checked writers place an element by its declared offset, not by the order of the calls.
    EXPECT_EQ(std::vector<float>(first, first + 4), (std::vector<float>{3, 4, 0.25f, 0.5f}));

    // Growth comes as vertex 2049 begins: half again plus one vertex.
    Real("vertex_texcoord", {double(buffer), 0, 0});
    Real("vertex_end", {double(buffer)});
    // Beginning again starts from an empty buffer. If the two vertices from before were kept, the
    // loop would bring the total to 2050, or 32800 bytes, and the capacity would already have
    // grown.
    Real("vertex_begin", {double(buffer), double(format)});
    for (int i = 0; i < 2048; ++i) {
        Real("vertex_position", {double(buffer), 0, 0});
        Real("vertex_texcoord", {double(buffer), 0, 0});
    }
    // 2048 vertices of 16 bytes are exactly 32768 bytes. A full buffer does not grow until another
    // vertex is begun.
    EXPECT_EQ(b->capacity, 32768u);
    Real("vertex_position", {double(buffer), 0, 0});
    EXPECT_EQ(b->capacity, 32768u + 16384u + 16u);
    // The size reported is the capacity, 49168 bytes or room for 3073 vertices, and not the number
    // of bytes written so far.
    EXPECT_EQ(Real("vertex_get_buffer_size", {double(buffer)}), 32768 + 16384 + 16);
}

TEST_F(VertexBufferTest, FastWritersLayElementsDownInCallOrderAndCheckOnlyWhatIsCheap) {
    const int32_t format = Format({"vertex_format_add_colour"});
    const int32_t buffer = Int("vertex_create_buffer_ext", {10});
    // The request for 10 bytes is raised to 256.
    EXPECT_EQ(VertexBuffer_Get(buffer)->capacity, 256u);
    // The switch is global to all vertex buffers, so it is set back before the test ends. The
    // checks in between are non-fatal, so that line is reached when one of them fails.
    VertexBuffer_SetCheckedWriters(false);
    ReportCapture capture;
    // 3e9 is past the largest int32_t, 2147483647; the creation fails with a report and -1.
    EXPECT_EQ(Real("vertex_create_buffer_ext", {3e9}), -1);
    Real("vertex_position", {99, 1, 2});
    Real("vertex_position", {double(buffer), 1, 2});
    Real("vertex_begin", {double(buffer), double(format)});
    // Wider than the format's 4-byte vertex: the block makes room for the whole element.
    for (int i = 0; i < 40; ++i) Real("vertex_position", {double(buffer), float(i), 2});
    Real("vertex_argb", {double(buffer), double(0x11223344)});
    // The format is deleted while the buffer is still open with it. The next write has to notice,
    // since the buffer holds a format number that no longer leads anywhere.
    Real("vertex_format_delete", {double(format)});
    Real("vertex_argb", {double(buffer), 1});
    Graphics_VertexPosition(buffer, 1, 2);  // silent
    Graphics_VertexPosition(77, 1, 2);      // silent
    VertexBuffer_SetCheckedWriters(true);
    EXPECT_EQ(Errors(capture), (std::vector<std::string>{
                                   "ERROR!!! :: vertex_create_buffer_ext: could not create vertex buffer\n",
                                   "ERROR!!! :: VERTEX BUILDER: Illegal vertex buffer specified.\n",
                                   "ERROR!!! :: VERTEX BUILDER: Must use vertex_begin() before writing to buffer\n",
                                   "ERROR!!! :: VERTEX BUILDER: vertex format invalid\n\n\n",
                               }));
    const VertexBuffer* b = VertexBuffer_Get(buffer);
    // 320 bytes of positions and 4 of colour: the refused writes, before and after, left nothing
    // behind.
    EXPECT_EQ(b->length, 40u * 8 + 4);
    // The count rises by one for each element written here, 40 positions and one colour. It is not
    // worked out from the bytes, as 324 bytes over a stride of 4 would give 81.
    EXPECT_EQ(b->vertexCount, 41);
    float last[2];
    std::memcpy(last, b->data + 39 * 8, sizeof last);
    EXPECT_EQ(last[0], 39.0f);
    uint32_t word = 0;
    std::memcpy(&word, b->data + 320, 4);
    EXPECT_EQ(word, 0x11223344u);
}

TEST(VertexBufferPieces, PiecesHoldWholePrimitivesWithinBothBatchLimits) {
    // A piece is the largest number of vertices sent at once. Zero means that no piece can be cut.
    struct Case {
        const char* name;
        int32_t primitive, stride, piece;
    };
    // The rows pin the limits down. Lines of 36 bytes reach 16384 vertices, which is 589824 bytes,
    // while points of 100 bytes stop at 5898, as one more would need 589900. For triangles the
    // number is then rounded down to a multiple of three: 16384 becomes 16383, and the 8192
    // vertices of 72 bytes that would fit become 8190. In the last row two vertices fit, but a
    // triangle needs three, so the result is 0.
    const Case cases[] = {
        {"the vertex limit, rounded to triangles", PRIMITIVE_TRIANGLE_LIST, 16, 16383},
        {"the byte limit, rounded to triangles", PRIMITIVE_TRIANGLE_LIST, 72, 8190},
        {"lines in pairs", PRIMITIVE_LINE_LIST, 36, 16384},
        {"points one by one", PRIMITIVE_POINT_LIST, 100, 5898},
        {"a strip cannot split", PRIMITIVE_TRIANGLE_STRIP, 16, 0},
        {"a fan cannot split", PRIMITIVE_TRIANGLE_FAN, 16, 0},
        {"a vertex wider than the batch", PRIMITIVE_TRIANGLE_LIST, 0x40000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VertexBuffer_PieceSize(c.primitive, c.stride), c.piece) << c.name;
}

// Checks the splitting from the receiving end. 20000 vertices are more than the 16384 a batch
// takes, so the triangle list has to be cut after 16383, leaving 3617 for the rest. The strip has
// the same size but cannot be cut, so it is reported and sends nothing.
TEST_F(VertexBufferTest, LargeListsGoInPiecesInOrderAndLargeStripsAreRefused) {
    const int32_t format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    const int32_t buffer = Int("vertex_create_buffer", {});
    Real("vertex_begin", {double(buffer), double(format)});
    for (int i = 0; i < 20000; ++i) {
        Real("vertex_position_3d", {double(buffer), double(i), 0, 0});
        // The colour carries the vertex's own index, which lets the captured bytes show both a
        // lost vertex and a swapped one.
        Real("vertex_argb", {double(buffer), double(i)});
    }
    Real("vertex_end", {double(buffer)});
    struct Case {
        const char* name;
        // The number of vertices expected to reach the batches, not the number submitted.
        int32_t primitive, vertices;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a list goes in whole triangles", PRIMITIVE_TRIANGLE_LIST, 20000, {}},
        {"a strip cannot be split", PRIMITIVE_TRIANGLE_STRIP, 0, {"vertex_submit()::size exceeds maximum allowable size\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCapture capture;
        BatchCapture batches;
        Real("vertex_submit", {double(buffer), double(c.primitive), -1});
        // The batch may join pieces; every vertex arrives once, in order.
        int32_t next = 0;
        for (const CapturedBatch& batch : batches.Take()) {
            for (int32_t i = 0; i < batch.count; ++i, ++next) {
                uint32_t colour = 0;
                // The 3D position takes bytes 0 to 11, so the colour is the word at byte 12 of a
                // 16-byte vertex.
                std::memcpy(&colour, batch.bytes.data() + size_t(i) * 16 + 12, 4);
                // Fatal on purpose: after one vertex out of place the rest would differ too and
                // could flood the output with thousands of failures.
                ASSERT_EQ(colour, uint32_t(next));
            }
        }
        EXPECT_EQ(next, c.vertices);
        EXPECT_EQ(Errors(capture), c.lines);
    }
}

TEST_F(VertexBufferTest, FrozenBuffersKeepTheirCountAndRefuseWritingAndFans) {
    const int32_t format = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const int32_t buffer = Int("vertex_create_buffer", {});
    Real("vertex_begin", {double(buffer), double(format)});
    for (int i = 0; i < 3; ++i) {
        Real("vertex_position", {double(buffer), 0, 0});
        Real("vertex_argb", {double(buffer), 0});
    }
    Real("vertex_end", {double(buffer)});
    EXPECT_EQ(Real("vertex_freeze", {double(buffer)}), 0);
    ReportCapture capture;
    // The count has to outlive the freeze, as submitting the frozen buffer depends on it.
    EXPECT_EQ(Real("vertex_get_number", {double(buffer)}), 3);
    // Freezing happens once; a second call reports and returns -1.
    EXPECT_EQ(Real("vertex_freeze", {double(buffer)}), -1);
    Real("vertex_begin", {double(buffer), double(format)});
    // The refusal of this primitive does not hang on the checked writers: the same submit is
    // repeated with them off and has to give the same report.
    Real("vertex_submit", {double(buffer), 6, -1});
    VertexBuffer_SetCheckedWriters(false);
    Real("vertex_submit", {double(buffer), 6, -1});
    VertexBuffer_SetCheckedWriters(true);
    // A frozen buffer can still be deleted, without a report. The second delete finds the number
    // gone.
    Real("vertex_delete_buffer", {double(buffer)});
    Real("vertex_delete_buffer", {double(buffer)});
    EXPECT_EQ(Errors(capture), (std::vector<std::string>{
                                   "ERROR!!! :: vertex_freeze: Illegal vertex buffer specified.\n",
                                   "ERROR!!! :: Illegal vertex buffer specified\n",
                                   "ERROR!!! :: vertex_submit: Primitive type error.\n",
                                   "ERROR!!! :: vertex_submit: Primitive type error.\n",
                                   "ERROR!!! :: vertex_delete_buffer: Invalid vertex buffer specified\n",
                               }));
}

TEST_F(VertexBufferTest, TheTrailRoadDrawsUnderAShaderAndTheSamePixelsFrozen) {
    const int32_t buffer = Ribbon(TrailFormat());
    EXPECT_EQ(Real("vertex_get_number", {double(buffer)}), 10);
    {
        // The built-in pairs need a colour.
        ReportCapture capture;
        // With no shader set, the submit falls back on the fixed function pairs, and the trail
        // format has no colour for them.
        Frame([&] {
            GR_D3D_Clear(kBlack, 1.0f, 0, 1);
            Real("vertex_submit", {double(buffer), PRIMITIVE_TRIANGLE_STRIP, -1});
        });
        EXPECT_EQ(Errors(capture), (std::vector<std::string>{
                                       "ERROR!!! :: vertex_submit: vertex format not supported by fixed function "
                                       "emulation (at a minimum you need position and colour)\n"}));
        // The ribbon spans the whole width between y 8 and y 40, so this pixel lies inside it and
        // would have changed had anything been drawn.
        EXPECT_EQ(BackBuffer().At(32, 24), kBlack);
    }
    // Draws the buffer under shader 0 and returns the picture. Used before and after the freeze,
    // so that both ways of drawing go through identical calls.
    auto draw = [&] {
        Frame([&] {
            GR_D3D_Clear(kBlack, 1.0f, 0, 1);
            Real("shader_set", {0});
            const uint64_t before = Draws();
            Real("vertex_submit", {double(buffer), PRIMITIVE_TRIANGLE_STRIP, -1});
            // The submit may leave its vertices waiting in the batch. Flushing here puts the draw
            // inside the counted span, and before the shader is reset.
            GR_VertexBuilder_Flush();
            EXPECT_EQ(Draws() - before, 1u);
            Real("shader_reset", {});
        });
        return BackBuffer();
    };
    // The picture of the unfrozen buffer must be taken before the freeze, because it serves as the
    // reference for the frozen one.
    const testimage::Image finished = draw();
    EXPECT_TRUE(testimage::MatchesGolden(finished, "vertex_buffer_ribbon"));
    EXPECT_EQ(Real("vertex_freeze", {double(buffer)}), 0);
    EXPECT_TRUE(testimage::Matches(draw(), finished, {}, "vertex_buffer_ribbon_frozen"));

    // A shader reading an input the format lacks gets no layout, and nothing is drawn.
    ReportCapture capture;
    // The buffer is frozen by now. Shader 1 reads COLOR0, which the trail format does not have, so
    // the layout fails first and the draw after it, one report for each.
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Real("shader_set", {1});
        Real("vertex_submit", {double(buffer), PRIMITIVE_TRIANGLE_STRIP, -1});
        Real("shader_reset", {});
    });
    EXPECT_EQ(Errors(capture), (std::vector<std::string>{
                                   "Could not generate input layout (is there a mismatch between your shader and "
                                   "vertex format?)\n",
                                   "Draw failed due to invalid input layout\n"}));
    EXPECT_EQ(BackBuffer().At(32, 24), kBlack);
}

TEST_F(VertexBufferTest, CustomFormatsDrawWithThePairTheirElementsCallFor) {
    // Red sits in the low byte, so the bytes in memory are FF FF 00 FF on a little-endian machine:
    // red and green full, blue empty.
    const uint32_t texel = 0xFF00FFFFu;  // yellow
    const int32_t texture = GR_Texture_Create_From_Pixels(1, 1, reinterpret_cast<const uint8_t*>(&texel), 4, SURFACE_RGBA8);
    struct Band {
        std::initializer_list<const char*> adders;
        uint32_t usageMask;
    };
    const Band bands[] = {
        {{"vertex_format_add_position", "vertex_format_add_colour"}, 6},
        {{"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"}, 22},
        {{"vertex_format_add_position_3d", "vertex_format_add_normal", "vertex_format_add_colour",
          "vertex_format_add_texcoord"},
         30},
    };
    std::vector<int32_t> buffers;
    for (size_t i = 0; i < std::size(bands); ++i) {
        const int32_t format = Format(bands[i].adders);
        // Fatal, because the writers below are chosen by this mask; with a wrong one the vertices
        // would not fit the format.
        ASSERT_EQ(VertexFormat_Find(format)->usageMask, bands[i].usageMask);
        const int32_t buffer = Int("vertex_create_buffer", {});
        Real("vertex_begin", {double(buffer), double(format)});
        // The bands are 16 wide with a gap of 4: x 2 to 18, 22 to 38 and 42 to 58.
        const float x0 = float(i) * 20 + 2, x1 = x0 + 16;
        // The corners go upper left, upper right, lower left, lower right, the zigzag a strip
        // needs to cover a rectangle with two triangles.
        for (const auto& [x, y] : {std::pair{x0, 4.0f}, {x1, 4.0f}, {x0, 44.0f}, {x1, 44.0f}}) {
            // Within each branch and the two writes after it, the elements follow the order of the
            // format's declaration, since the checked writers warn about any other.
            if (bands[i].usageMask == 30) {
                Real("vertex_position_3d", {double(buffer), x, y, 0});
                Real("vertex_normal", {double(buffer), 0, 0, -1});
            } else {
                Real("vertex_position", {double(buffer), x, y});
            }
            Real("vertex_colour", {double(buffer), 0xFF8080, 1});  // light blue
            // Mask 6 is the band without a texture coordinate; writing one there would be reported
            // as missing from the format.
            if (bands[i].usageMask != 6) Real("vertex_texcoord", {double(buffer), 0.5, 0.5});
        }
        Real("vertex_end", {double(buffer)});
        buffers.push_back(buffer);
    }
    ReportCapture capture;
    Frame([&] {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        // Lit with red ambient light and no lamps: the 3D band shows the ambient light alone, red
        // where the unlit pair would draw it like the textured band.
        GR_Set_Lighting(true);
        GR_D3D_Light_Define_Ambient(0xFF0000FFu);
        for (int32_t buffer : buffers) Real("vertex_submit", {double(buffer), PRIMITIVE_TRIANGLE_STRIP, double(texture)});
        // Sends what is still waiting while the lighting is on; otherwise the reset below could
        // come before the draw. Lighting and ambient colour are device state and have to be put
        // back.
        GR_VertexBuilder_Flush();
        GR_Set_Lighting(false);
        GR_D3D_Light_Define_Ambient(0xFF000000u);
    });
    // The message is put together just when the check fails, and then there is at least one line
    // to read.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "vertex_buffer_pairs", {1, 0}));
}

TEST_F(VertexBufferTest, BytesOutToAByteBufferAndBackDrawTheSamePixels) {
    const int32_t format = TrailFormat();
    const int32_t buffer = Ribbon(format);
    auto draw = [&](int32_t which) {
        Frame([&] {
            GR_D3D_Clear(kBlack, 1.0f, 0, 1);
            Real("shader_set", {0});
            Real("vertex_submit", {double(which), PRIMITIVE_TRIANGLE_STRIP, -1});
            Real("shader_reset", {});
        });
        return BackBuffer();
    };
    const testimage::Image original = draw(buffer);
    // Copies the vertices out as plain bytes. The format does not travel with them, so the way
    // back has to name it again.
    const int32_t bytes = Int("buffer_create_from_vertex_buffer", {double(buffer), 1, 1});
    ASSERT_GE(bytes, 0);
    const int32_t back = Int("vertex_create_buffer_from_buffer", {double(bytes), double(format)});
    ASSERT_GE(back, 0);
    // 160 bytes at 16 a vertex give 10 again; the count is worked out from the size of the data.
    EXPECT_EQ(Real("vertex_get_number", {double(back)}), 10);
    EXPECT_TRUE(testimage::Matches(draw(back), original, {}, "vertex_buffer_round_trip"));

    // The _ext form: whole vertices from an offset, clipped at the data's end, the rest zero.
    const int32_t ext = Int("vertex_create_buffer_from_buffer_ext", {double(bytes), double(format), 16 * 8, 4});
    const VertexBuffer* e = VertexBuffer_Get(ext);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->length, 64u);
    EXPECT_EQ(e->vertexCount, 4);
    EXPECT_EQ(std::memcmp(e->data, VertexBuffer_Get(buffer)->data + 128, 32), 0);
    EXPECT_EQ(std::vector<uint8_t>(e->data + 32, e->data + 64), std::vector<uint8_t>(32, 0));

    ReportCapture capture;
    EXPECT_EQ(Real("vertex_create_buffer_from_buffer_ext", {double(bytes), double(format), 0, -1}), -1);
    // 200000000 vertices of 16 bytes would be 3.2 billion bytes, more than an int32_t can hold, so
    // it must be refused like the negative count above.
    EXPECT_EQ(Real("vertex_create_buffer_from_buffer_ext", {double(bytes), double(format), 0, 200000000}), -1);
    EXPECT_EQ(Real("vertex_create_buffer_from_buffer", {double(bytes), 5}), -1);
    EXPECT_EQ(Real("vertex_create_buffer_from_buffer", {99, double(format)}), -1);
    EXPECT_EQ(Errors(capture),
              (std::vector<std::string>{
                  "ERROR!!! :: vertex_create_buffer_from_buffer_ext: could not create vertex buffer\n",
                  "ERROR!!! :: vertex_create_buffer_from_buffer_ext: could not create vertex buffer\n",
                  "ERROR!!! :: vertex_create_buffer_from_buffer: specified vertex format doesn't exist\n",
                  "ERROR!!! :: vertex_create_buffer_from_buffer: specified buffer doesn't exists\n",
              }));
}

TEST_F(VertexBufferTest, ABufferMadeFromPartOfAVertexNeverCopiesPastItsBatchRoom) {
    // 20 bytes in a 16-byte format: one whole vertex, and four stray bytes that stay behind.
    const int32_t format = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});
    const int32_t bytes = Buffer_Create(20, 0, 1);
    std::vector<uint8_t> pattern(20, 0xAB);
    Buffer_WriteArray(bytes, pattern.data(), 20);
    const int32_t buffer = Int("vertex_create_buffer_from_buffer", {double(bytes), double(format)});
    EXPECT_EQ(Real("vertex_get_number", {double(buffer)}), 1);
    // Room for two vertices, zeroed and taken back: the submit takes the first, and the second
    // must stay zero.
    uint8_t* room = GR_VertexBuilder_Alloc(PRIMITIVE_POINT_LIST, nullptr, format, 2);
    std::memset(room, 0, 32);
    GR_VertexBuilder_Unalloc(2);
    Real("vertex_submit", {double(buffer), PRIMITIVE_POINT_LIST, -1});
    uint8_t* after = GR_VertexBuilder_Alloc(PRIMITIVE_POINT_LIST, nullptr, format, 1);
    // The same primitive, texture and format continue the same batch, so the new room starts one
    // vertex further on. That shows the submit used exactly 16 bytes of room.
    ASSERT_EQ(after, room + 16);
    EXPECT_EQ(room[15], 0xAB);
    // Had the four stray bytes been copied as well, this vertex would begin with four times 0xAB.
    EXPECT_EQ(std::vector<uint8_t>(after, after + 16), std::vector<uint8_t>(16, 0));
    // Gives back the submitted vertex and the one just reserved, so nothing of this test is left
    // waiting in the batch.
    GR_VertexBuilder_Unalloc(2);
}
