#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "functions/Random.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/Colour.h"
#include "graphics/particles/ParticleShapes.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "simulation/particles/ParticleType.h"

#include <cmath>
#include <string>
#include <vector>

// Particle frames: the step's update of every system and the drawing of one system into the
// vertex batch, offscreen at 640 x 360, for 1,000, 10,000 and 50,000 particles spread over 1 or 8
// stream emitters. The particles have gravity, every wiggle, three colours, three alphas and a
// small chance each step of spawning a short-lived particle. The baseline is a plain
// struct-of-arrays loop doing the same position, velocity, colour and alpha arithmetic and writing
// six vertices a particle. The device finishes each frame with the timer stopped; the rows whose
// vertices overflow the batch also time the driver's draws of the full batches, and their labels
// say so.

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
// Every particle lives this many steps, so a stream of count / kLife a step holds `count` alive.
constexpr int32_t kLife = 125;

bool Display() {
    static const bool ready = [] {
        EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
        if (!Bench_StartDisplay(kWidth, kHeight)) return false;
        GR_D3D_Start_Frame();
        GR_D3D_Finish_Frame(true);
        return true;
    }();
    return ready;
}

// A system of `emitters` streams that hold `count` particles once warmed up for a life.
int32_t MakeSystem(int32_t count, int32_t emitters) {
    ParticleSystem_Init();
    Random_SetSeed(7);
    const int32_t spark = ParticleType_Create();
    ParticleType_SetShape(spark, 9);
    ParticleType_SetLife(spark, 5, 5);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, 1);
    ParticleType_SetSize(type, 0.1f, 0.3f, -0.001f, 0.05f);
    ParticleType_SetSpeed(type, 1, 3, -0.01f, 0.5f);
    ParticleType_SetDirection(type, 45, 135, 0.5f, 10);
    ParticleType_SetOrientation(type, 0, 360, 2, 15, true);
    ParticleType_SetGravity(type, 0.05f, 270);
    ParticleType_SetColour3(type, 0x00FFFF, 0x0080FF, 0x202020);
    ParticleType_SetAlpha3(type, 1, 0.8f, 0);
    ParticleType_SetLife(type, kLife, kLife);
    ParticleType_SetStep(type, -200, spark);
    const int32_t system = ParticleSystem_Alloc(-1, true, nullptr);
    for (int32_t e = 0; e < emitters; ++e) {
        const int32_t emitter = ParticleEmitter_Create(system);
        const float left = float(kWidth) * float(e) / float(emitters);
        ParticleEmitter_SetRegion(system, emitter, left, left + 60, 300, 340, PARTICLE_REGION_ELLIPSE, 1);
        ParticleEmitter_SetStream(system, emitter, type, count / kLife / emitters);
    }
    for (int32_t step = 0; step < kLife; ++step) ParticleSystem_UpdateAll();
    return system;
}

void UpdateAndDraw(int32_t system) {
    ParticleSystem_UpdateAll();
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
}

// The baseline's particles, one array per field.
struct PlainParticles {
    std::vector<float> x, y, vx, vy, size;
    std::vector<int32_t> age;

    explicit PlainParticles(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            x.push_back(float(i % kWidth));
            y.push_back(300);
            vx.push_back(1);
            vy.push_back(-2);
            size.push_back(0.2f);
            age.push_back(i % kLife);
        }
    }
};

// Motion with gravity, three colours and three alphas by age, and a quad of six vertices each.
void PlainUpdateAndDraw(PlainParticles& p) {
    DeviceTexture* texture = ParticleShape_Texture(1);
    const size_t count = p.x.size();
    for (size_t i = 0; i < count; ++i) {
        p.age[i] = p.age[i] + 1 == kLife ? 0 : p.age[i] + 1;
        p.vy[i] += 0.05f;
        p.x[i] += p.vx[i];
        p.y[i] += p.vy[i];
        const float t = float(p.age[i]) * 2.0f / float(kLife);
        const int32_t colour = t < 1 ? Colour_Merge(0x00FFFF, 0x0080FF, t) : Colour_Merge(0x0080FF, 0x202020, t - 1);
        const float alpha = t < 1 ? (1 - t) + t * 0.8f : (2 - t) * 0.8f;
        const uint32_t word = Colour_WithAlpha(colour, int32_t(alpha * 255));
        const float h = 32 * p.size[i], l = std::trunc(p.x[i]) - h, r = l + 2 * h, top = std::trunc(p.y[i]) - h,
                    b = top + 2 * h;
        auto* v = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
        v[0] = {0, 0, word, l, top, 0};
        v[1] = {1, 0, word, r, top, 0};
        v[2] = {1, 1, word, r, b, 0};
        v[3] = {0, 0, word, l, top, 0};
        v[4] = {1, 1, word, r, b, 0};
        v[5] = {0, 1, word, l, b, 0};
    }
}

// Particles whose six vertices a frame fit the vertex batch: past this many, the batch is drawn
// by the driver while the frame is timed, so such rows time the driver too and say so.
int32_t BatchParticles() { return GR_VertexBuilder_Max_Bytes() / (6 * GR_VertexFormat_Stride(VERTEX_FORMAT_TEXTURED)); }

constexpr const char* kIncludesDriver = "includes the driver's draws";

void LabelDriverRows(benchmark::State& state, int64_t particles) {
    if (particles > BatchParticles())
        state.SetLabel(std::string(kIncludesDriver) + ": the batch holds " + std::to_string(BatchParticles()) +
                       " particles");
}

// Frames of `frame`, not presented; the device finishes each with the timer stopped.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame) {
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        frame();
        GR_D3D_Finish_Frame(false);
        state.PauseTiming();
        Bench_FinishDevice();
        state.ResumeTiming();
    }
}

void BM_Particles(benchmark::State& state) {
    if (!Display()) return state.SkipWithError("no display device");
    const int32_t system = MakeSystem(int32_t(state.range(0)), int32_t(state.range(1)));
    const int32_t alive = ParticleSystem_CountParticles(system);
    const int64_t before = Bench_LiveBlocks();
    TimeFrames(state, [system] { UpdateAndDraw(system); });
    LabelDriverRows(state, alive);
    state.counters["particles"] = alive;
    state.counters["particles_per_second"] =
        benchmark::Counter(double(alive) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Blocks the steady frames left held, per frame: the lists keep their capacity once warmed up.
    state.counters["blocks_per_frame"] = double(Bench_LiveBlocks() - before) / double(state.iterations());
    ParticleSystem_Init();
}
BENCHMARK(BM_Particles)
    ->ArgsProduct({{1000, 10000, 50000}, {1, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlainArrays(benchmark::State& state) {
    if (!Display()) return state.SkipWithError("no display device");
    PlainParticles particles(int32_t(state.range(0)));
    TimeFrames(state, [&particles] { PlainUpdateAndDraw(particles); });
    LabelDriverRows(state, state.range(0));
}
BENCHMARK(BM_PlainArrays)->Arg(1000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Bench_Comparison> comparisons;
    for (const char* count : {"1000", "10000", "50000"}) {
        const std::string driver = std::stoi(count) > BatchParticles() ? std::string(", ") + kIncludesDriver : "";
        for (const char* emitters : {"1", "8"}) {
            comparisons.push_back({std::string("particles / plain arrays (") + count + " over " + emitters + " emitters" +
                                       driver + ")",
                                   std::string("BM_Particles/") + count + "/" + emitters + "/real_time",
                                   std::string("BM_PlainArrays/") + count + "/real_time"});
        }
    }
    Bench_RatioReporter reporter(comparisons);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
