#include "BenchDisplay.h"
#include "BenchSprite.h"
#include "BenchSupport.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "graphics/vertexbuffers/VertexBuiltins.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <vector>

// Script geometry: 10,000 quads a frame (position, colour, texture coordinate; a triangle list of
// 60,000 vertices) submitted from a finished vertex buffer through vertex_submit, against the same
// quads drawn as 32 x 32 sprites through draw_sprite into the built-in batch; the same buffer
// frozen against finished; and the fast element writers against the checked ones, per vertex.
// Frames are not presented and the device finishes each one with the timer stopped, so the times
// are the processor's part. Every time is wall time.

using namespace platform;

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
constexpr int32_t kQuads = 10000;
constexpr int32_t kVertices = kQuads * 6;

float QuadX(int32_t i) { return float(16 + i * 7 % (kWidth - 32)); }
float QuadY(int32_t i) { return float(16 + i * 13 % (kHeight - 32)); }

// A builtin called as compiled code calls it, with real arguments.
struct Call {
    BuiltinFunction function = nullptr;
    explicit Call(const char* name) {
        int32_t id = -1;
        const char* found = nullptr;
        int32_t count = 0;
        if (Code_Function_IndexOf(name, &id)) Code_Function_Get(id, &found, &function, &count);
    }
    double operator()(std::initializer_list<double> reals) const {
        RValue args[5], result;
        Value_InitUnset(&result);
        int n = 0;
        for (double real : reals) Value_InitReal(&args[n++], real);
        function(result, nullptr, nullptr, n, args);
        return result.real;
    }
};

struct Scene : BenchSprite {
    int32_t format = -1, finished = -1, frozen = -1;
};

// Writes the quads' vertices through the writers behind the names now.
void WriteQuads(int32_t buffer, int32_t format) {
    const Call begin("vertex_begin"), end("vertex_end"), position("vertex_position"),
        colour("vertex_colour"), texcoord("vertex_texcoord");
    const double b = buffer;
    begin({b, double(format)});
    for (int32_t i = 0; i < kQuads; ++i) {
        const double l = QuadX(i) - 16, t = QuadY(i) - 16, r = l + 32, d = t + 32;
        const double corners[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, d, 1, 1}, {r, d, 1, 1}, {l, d, 0, 1}, {l, t, 0, 0}};
        for (const auto& c : corners) {
            position({b, c[0], c[1]});
            colour({b, 0xFFFFFF, 1});
            texcoord({b, c[2], c[3]});
        }
    }
    end({b});
}

Scene* TheScene() {
    static Scene* scene = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        Code_Function_AddAll(Vertex_Builtins);
        Bench_MakeCentredSprite(*s);
        VertexFormat_Begin();
        VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
        VertexFormat_Add(VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
        VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
        VertexFormat_End(&s->format);
        s->finished = VertexBuffer_Create(kVertexBufferDefaultBytes);
        s->frozen = VertexBuffer_Create(kVertexBufferDefaultBytes);
        WriteQuads(s->finished, s->format);
        WriteQuads(s->frozen, s->format);
        VertexBuffer_Freeze(VertexBuffer_Get(s->frozen));
        GR_D3D_Start_Frame();
        GR_D3D_Finish_Frame(true);
        return s;
    }();
    return scene;
}

// Times frames of what `draw` puts in the batch; the device finishes each with the timer stopped.
void TimeFrames(benchmark::State& state, void (*draw)(const Scene&)) {
    const Scene* scene = TheScene();
    if (!scene) return state.SkipWithError("no display device");
    Bench_FinishDevice();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        draw(*scene);
        GR_D3D_Finish_Frame(false);
        state.PauseTiming();
        Bench_FinishDevice();
        state.ResumeTiming();
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
}

void Submit(int32_t buffer, int32_t texture) {
    const Call submit("vertex_submit");
    submit({double(buffer), PRIMITIVE_TRIANGLE_LIST, double(texture)});
}

void BM_SubmitFinished(benchmark::State& state) {
    TimeFrames(state, [](const Scene& s) { Submit(s.finished, s.texture); });
}
BENCHMARK(BM_SubmitFinished)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SubmitFrozen(benchmark::State& state) {
    TimeFrames(state, [](const Scene& s) { Submit(s.frozen, s.texture); });
}
BENCHMARK(BM_SubmitFrozen)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DrawSprite(benchmark::State& state) {
    TimeFrames(state, [](const Scene& s) {
        for (int32_t i = 0; i < kQuads; ++i) Graphics_DrawSprite(nullptr, s.sprite, 0, QuadX(i), QuadY(i));
    });
}
BENCHMARK(BM_DrawSprite)->UseRealTime()->Unit(benchmark::kMillisecond);

// Filling the buffer with 60,000 vertices of three elements each.
void TimeWriters(benchmark::State& state, bool checked) {
    const Scene* scene = TheScene();
    if (!scene) return state.SkipWithError("no display device");
    VertexBuffer_SetCheckedWriters(checked);
    for (auto _ : state) WriteQuads(scene->finished, scene->format);
    VertexBuffer_SetCheckedWriters(true);
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CheckedWriters(benchmark::State& state) { TimeWriters(state, true); }
BENCHMARK(BM_CheckedWriters)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FastWriters(benchmark::State& state) { TimeWriters(state, false); }
BENCHMARK(BM_FastWriters)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"vertex_submit of a finished buffer / draw_sprite (10,000 quads a frame)", "BM_SubmitFinished/real_time",
         "BM_DrawSprite/real_time"},
        {"frozen / finished submit", "BM_SubmitFrozen/real_time", "BM_SubmitFinished/real_time"},
        {"fast / checked writers (per vertex)", "BM_FastWriters/real_time", "BM_CheckedWriters/real_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
