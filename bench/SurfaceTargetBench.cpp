#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"

#include <cstdint>

// A frame's 1,000 surface_set_target / surface_reset_target pairs: each push points the default
// camera at the surface's rectangle. One recurring rectangle finds its camera state in the 2D
// cache every time; cycling through 17 surfaces of different sizes misses the 16-entry cache on
// every push and rebuilds and inverts the matrices.

namespace {

constexpr int kPairsPerFrame = 1000;
constexpr int kSurfaces = 17;

bool Started() {
    static const bool started = [] {
        if (!Bench_StartDisplay(64, 64)) return false;
        Camera_ResetForGameData();
        return true;
    }();
    return started;
}

void RunPairs(benchmark::State& state, int distinct) {
    if (!Started()) return state.SkipWithError("no display device");
    int32_t surfaces[kSurfaces];
    for (int i = 0; i < kSurfaces; ++i) surfaces[i] = GR_Surface_Create(8 + i, 8, -1, SURFACE_RGBA8);
    GR_D3D_Start_Frame();
    for (auto _ : state) {
        for (int pair = 0; pair < kPairsPerFrame; ++pair) {
            GR_Surface_Set_Target(0, surfaces[pair % distinct]);
            GR_Surface_Reset_Target();
        }
    }
    GR_D3D_Finish_Frame(false);
    for (int32_t id : surfaces) GR_Surface_Free(id, false);
    Camera_ClearViewCache();
}

void BM_OneRecurringRectangle(benchmark::State& state) { RunPairs(state, 1); }
BENCHMARK(BM_OneRecurringRectangle);

void BM_SeventeenRectangles(benchmark::State& state) { RunPairs(state, kSurfaces); }
BENCHMARK(BM_SeventeenRectangles);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"1,000 target pairs a frame: cache hits / misses", "BM_OneRecurringRectangle", "BM_SeventeenRectangles"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
