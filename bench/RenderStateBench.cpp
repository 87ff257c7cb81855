#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "graphics/device/DeviceTargets.h"
#include "graphics/state/RenderStateManager.h"

#include <cstdint>

// The render-state manager against the least the same work can cost: two states changed and sent
// at every batch boundary, against plain stores of the same values into an array; and binding the
// texture a stage already holds, against a fresh bind of another texture on the display device.

namespace {

void BM_StateSetsFlushedPerBatch(benchmark::State& state) {
    g_RenderStates.SetDefaults();
    g_RenderStates.Flush();
    uint32_t flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        g_RenderStates.SetRenderState(12, flip);
        g_RenderStates.SetSamplerState(0, 0, flip);
        g_RenderStates.Flush();
    }
}
BENCHMARK(BM_StateSetsFlushedPerBatch);

void BM_PlainStores(benchmark::State& state) {
    uint32_t render[kRenderStates] = {}, sampler[kSamplerStates] = {};
    uint32_t flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        render[12] = flip;
        sampler[0] = flip;
        benchmark::DoNotOptimize(render);
        benchmark::DoNotOptimize(sampler);
    }
}
BENCHMARK(BM_PlainStores);

bool Started() {
    static const bool started = Bench_StartDisplay(64, 64);
    return started;
}

void BM_BindTheHeldTexture(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    DeviceTexture* texture = GR_D3D_Create_Empty_Texture(4, 4, 0, 0, SURFACE_RGBA8);
    GR_D3D_Set_Texture(0, texture);
    for (auto _ : state) GR_D3D_Set_Texture(0, texture);
    GR_D3D_Delete_Texture(texture);
}
BENCHMARK(BM_BindTheHeldTexture);

void BM_FreshBind(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    DeviceTexture* textures[2] = {GR_D3D_Create_Empty_Texture(4, 4, 0, 0, SURFACE_RGBA8),
                                  GR_D3D_Create_Empty_Texture(4, 4, 0, 0, SURFACE_RGBA8)};
    uint32_t flip = 0;
    for (auto _ : state) GR_D3D_Set_Texture(0, textures[flip ^= 1]);
    for (DeviceTexture* texture : textures) GR_D3D_Delete_Texture(texture);
}
BENCHMARK(BM_FreshBind);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"state sets flushed per batch / plain stores", "BM_StateSetsFlushedPerBatch", "BM_PlainStores"},
        {"bind of the held texture / fresh bind", "BM_BindTheHeldTexture", "BM_FreshBind"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
