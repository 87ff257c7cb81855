// The runner's frame of an empty room at 1280 x 720, presented through the offscreen display
// device (the application surface, the views, the copies to the back buffer and the present, as
// the frame loop runs them), against the least a frame of the same size can cost through the same
// device: one clear of the back buffer and its present. The device finishes every frame inside the
// timer on both sides, so a frame is over when its pixels are; times are wall times.
#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "graphics/device/Display.h"
#include "graphics/state/RenderStateManager.h"

#include "BenchDisplay.h"
#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

bool Started() {
    static const bool started = Bench_StartDisplay(kWidth, kHeight);
    return started;
}

// A newer-format game, whose rooms draw through cameras, as the game's do.
int32_t NewerFormatGame(int32_t count) {
    g_GameData.version2 = true;
    return count;
}

// One empty room of the window's size, which clears to its colour each frame.
struct EmptyRoom : BenchRoom {
    EmptyRoom() : BenchRoom(NewerFormatGame(0), {}, {}, {}, kWidth, kHeight) {}
};

// What the frame loop does for a frame, then the device's finish.
void RunnerFrame() {
    GR_D3D_Start_Frame();
    g_RenderStates.ApplyAll();
    Run_GameWork();
    GR_D3D_Finish_Frame(true);
    Bench_FinishDevice();
}

void BM_RunnerEmptyFrame(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    EmptyRoom room;
    // The first frame makes the application surface; it is not measured.
    RunnerFrame();
    for (auto _ : state) RunnerFrame();
}
BENCHMARK(BM_RunnerEmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ClearAndPresent(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    const float black[4] = {0, 0, 0, 1};
    Bench_FinishDevice();
    for (auto _ : state) {
        g_Display.context->ClearRenderTargetView(g_Display.backBufferView, black);
        g_Display.swapChain->Present(0, 0);
        Bench_FinishDevice();
    }
}
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({{"runner's empty frame / clear and present (1280 x 720)",
                                   "BM_RunnerEmptyFrame/real_time", "BM_ClearAndPresent/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
