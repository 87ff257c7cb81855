/*
 * Times frames of small quads drawn in two ways and reports the ratio between them. A one-time
 * set-up starts the display, builds a shader from GLSL source, writes it into a data file in
 * memory and loads it back from there. Both benchmarks depend on that set-up and skip with an
 * error if it failed. They then draw through the same quad helper, so the difference lies in the
 * shader and its per-quad uniform.
 */
#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/values/Value.h"

#include <vector>

// Drawing under a game shader as the game's compiled code does it: 10,000 quads a frame, each
// preceded by one shader_set_uniform_f (which ends the batch, so every quad is a draw with an
// upload of the changed constant buffer), against the same quads drawn with the built-in pair.

namespace {

constexpr int32_t kQuads = 10000;
constexpr int32_t kWidth = 320, kHeight = 180;

constexpr const char* kVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "out vec4 vColour;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vColour = COLOR0; }\n";
constexpr const char* kPixel =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants0 { vec4 u_tint; };\n"
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vColour * u_tint; }\n";

std::vector<uint8_t> s_file;

// The static local runs the set-up once and keeps its result, failure included, for both
// benchmarks.
bool Started() {
    static const bool started = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return false;
        datafile::ShaderStage vertex, pixel;
        std::string error;
        int line = 0;
        if (!datafile::BuildShaderStage(kVertex, true, vertex, error, line) ||
            !datafile::BuildShaderStage(kPixel, false, pixel, error, line))
            return false;
        datafile::DataFileWriter writer;
        datafile::WriteShaders(writer, {{"sh_tint", false, 2, vertex.blob, pixel.blob, vertex.inputs}});
        // Kept at file scope because the view and its chunks point into these bytes, which must
        // outlive this function.
        s_file = writer.Build();
        GameDataView view(s_file.data(), uint32_t(s_file.size()));
        // The walk starts 8 bytes into the file, and NextChunk moves the position on through the
        // pointer.
        uint64_t at = 8;
        bool loaded = false;
        for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
            if (chunk.tag == ChunkTag("SHDR")) loaded = Shader_Load(chunk);
        // A loaded chunk is not enough: shader 0 must also exist and carry no error text.
        return loaded && Shader_Get(0) && !Shader_Get(0)->errorText;
    }();
    return started;
}

// Two triangles share the diagonal from (x + 1, y) to (x, y + 1), so v[3] repeats v[1] and v[5]
// repeats v[2]. Opaque white lets the tint through unchanged.
void WriteQuad(VertexColour* v, float x, float y) {
    v[0] = {x, y, 0, 0xFFFFFFFFu};
    v[1] = {x + 1, y, 0, 0xFFFFFFFFu};
    v[2] = {x, y + 1, 0, 0xFFFFFFFFu};
    v[3] = {x + 1, y, 0, 0xFFFFFFFFu};
    v[4] = {x + 1, y + 1, 0, 0xFFFFFFFFu};
    v[5] = {x, y + 1, 0, 0xFFFFFFFFu};
}

// Quads fill the target row by row, one pixel apart: quad 9999 lands at x = 79, y = 31.
void Quad(int32_t i) {
    WriteQuad(reinterpret_cast<VertexColour*>(GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 6)),
              float(i % kWidth), float(i / kWidth % kHeight));
}

void BM_QuadsUnderAGameShaderWithAUniformEach(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device or shader");
    RValue handle, value;
    Value_InitReal(&handle, GR_Shader_GetUniform(Shader_Get(0), "u_tint"));
    // The array holds pointers, and four of them name the same value, so rewriting value once per
    // quad changes all four components of the tint.
    const RValue* args[] = {&handle, &value, &value, &value, &value};
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        Shader_SetCurrent(0);
        for (int32_t i = 0; i < kQuads; ++i) {
            // Successive quads always get different values, since 255 gives 1.0 and 256 goes back
            // to 0; no set repeats the one before it.
            Value_InitReal(&value, double(i % 256) / 255.0);
            Shader_SetUniformF(5, args);
            Quad(i);
        }
        // Puts the shader back before the frame ends, so that the other benchmark does not inherit
        // it.
        Shader_Reset();
        GR_D3D_Finish_Frame(false);
    }
}
BENCHMARK(BM_QuadsUnderAGameShaderWithAUniformEach)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(1));

// Nothing is set between the quads here, so no uniform change splits them.
void BM_QuadsWithTheBuiltinPair(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device or shader");
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        for (int32_t i = 0; i < kQuads; ++i) Quad(i);
        GR_D3D_Finish_Frame(false);
    }
}
BENCHMARK(BM_QuadsWithTheBuiltinPair)->Unit(benchmark::kMillisecond)->MinTime(Bench_MinTime(1));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The names carry the suffix that the library adds for MinTime, so a change to the minimum
    // time above must be made in these strings too.
    Bench_RatioReporter reporter({
        {"game shader, a uniform per quad / built-in pair (10,000 quads a frame)",
         "BM_QuadsUnderAGameShaderWithAUniformEach/min_time:1.000", "BM_QuadsWithTheBuiltinPair/min_time:1.000"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
