// The runner's frame of an empty room at 1280 x 720, presented through the offscreen display
// device (the application surface, the views, the copies to the back buffer and the present, as
// the frame loop runs them), against the least a frame of the same size can cost through the same
// device: one clear of the back buffer and its present. The device finishes every frame inside the
// timer on both sides, so a frame is over when its pixels are; times are wall times.
//
// The device skips a clear to the colour a texture already holds everywhere, so a frame that looks
// like the last costs no pixels at all. Both sides of the comparison therefore clear to a colour
// that changes every frame, as a frame that shows anything must: each clear writes every pixel.
// The runner's frame of an unchanging room is timed as well, alone: it is the frame loop's own
// work, with no pixel to write on either side. An offscreen window's present ends at the back
// buffer; under a virtual X display (SDL_VIDEODRIVER=x11 through xvfb-run) both sides also copy the
// frame to the window.
#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/rooms/Room.h"
#include "graphics/device/Display.h"
#include "graphics/state/RenderStateManager.h"

#include "BenchDisplay.h"
#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

// Two blacks a step apart (BGR): each differs from the other in every pixel's bytes.
constexpr uint32_t kColours[2] = {0x000000, 0x010101};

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

// Whether every pixel of the frame presented last is `colour` (BGR, opaque): the frames timed
// showed what they claim to.
bool Shows(uint32_t colour) {
    std::vector<uint8_t> rgba;
    platform::UINT width = 0, height = 0;
    if (!platform::SwapChain_ReadBackBuffer(g_Display.swapChain, &rgba, &width, &height)) return false;
    const uint8_t expected[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 0xFF};
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (!std::equal(expected, expected + 4, rgba.begin() + std::ptrdiff_t(i))) return false;
    }
    return !rgba.empty();
}

// What the frame loop does for a frame, then the device's finish.
void RunnerFrame() {
    GR_D3D_Start_Frame();
    g_RenderStates.ApplyAll();
    Run_GameWork();
    GR_D3D_Finish_Frame(true);
    Bench_FinishDevice();
}

// state.range(0): whether the room's colour changes every frame.
void BM_RunnerEmptyFrame(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    EmptyRoom room;
    const bool changing = state.range(0) != 0;
    // The first frame makes the application surface; it is not measured.
    RunnerFrame();
    uint32_t frame = 0;
    for (auto _ : state) {
        if (changing) Run_Room->colour = kColours[++frame & 1];
        RunnerFrame();
    }
    if (!Shows(Run_Room->colour)) state.SkipWithError("the frame does not show the room's colour");
}
BENCHMARK(BM_RunnerEmptyFrame)->ArgName("changing")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ClearAndPresent(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    Bench_FinishDevice();
    uint32_t frame = 0;
    for (auto _ : state) {
        const float level = float(kColours[++frame & 1] & 0xFF) / 255.0f;
        const float colour[4] = {level, level, level, 1};
        g_Display.context->ClearRenderTargetView(g_Display.backBufferView, colour);
        g_Display.swapChain->Present(0, 0);
        Bench_FinishDevice();
    }
    if (!Shows(kColours[frame & 1])) state.SkipWithError("the frame does not show the colour cleared to");
}
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({{"runner's empty frame / clear and present (1280 x 720, a new colour each frame)",
                                   "BM_RunnerEmptyFrame/changing:1/real_time", "BM_ClearAndPresent/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
