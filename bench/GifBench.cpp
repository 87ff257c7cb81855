#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "data/buffers/BufferGraphics.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/gif/GifTable.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdint>
#include <vector>

// gif_add_surface of a 640 x 360 surface at each quality, against reading the same surface back
// alone, which every frame pays first: quality 0 maps to the fixed palette, 1 to 3 quantise from
// one pixel in 30, one in 10 or every pixel.

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
// Frames a GIF takes before the benchmark starts a new one, outside the timing.
constexpr int kFramesPerGif = 32;

int32_t Surface() {
    static const int32_t surface = [] {
        if (!Bench_StartDisplay(64, 64)) return -1;
        Surface_ConnectBuffers();
        const int32_t id = GR_Surface_Create(kWidth, kHeight, -1, SURFACE_RGBA8);
        // A smooth picture with a few hard edges, as a game's frame has.
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t red = uint32_t(x * 255 / kWidth), green = uint32_t(y * 255 / kHeight);
                const uint32_t blue = ((x / 80 + y / 60) % 2) ? 200 : 40;
                pixels[size_t(y) * kWidth + size_t(x)] = 0xff000000 | blue << 16 | green << 8 | red;
            }
        }
        g_BufferGraphics.writeSurface(id, reinterpret_cast<const uint8_t*>(pixels.data()));
        return id;
    }();
    return surface;
}

DeviceTexture* Texture(int32_t surface) { return GR_Texture_Get_Device_Texture(GR_Surface_Get(surface)->texture); }

void BM_ReadBack(benchmark::State& state) {
    const int32_t surface = Surface();
    if (surface < 0) return state.SkipWithError("no display device");
    DeviceTexture* texture = Texture(surface);
    for (auto _ : state) {
        uint8_t* pixels = GR_D3D_Read_Texture_Pixels(texture, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(pixels);
        MemoryManager_Free(pixels);
    }
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);

void BM_AddSurface(benchmark::State& state) {
    const int32_t surface = Surface();
    if (surface < 0) return state.SkipWithError("no display device");
    const int32_t quality = int32_t(state.range(0));
    int32_t gif = Gif_Open(kWidth, kHeight, 0);
    int frames = 0;
    for (auto _ : state) {
        if (Gif_AddSurface(gif, surface, 4, 0, 0, quality) != 0) return state.SkipWithError("frame refused");
        if (++frames == kFramesPerGif) {
            state.PauseTiming();
            Gif_FreeAll();
            gif = Gif_Open(kWidth, kHeight, 0);
            frames = 0;
            state.ResumeTiming();
        }
    }
    Gif_FreeAll();
}
BENCHMARK(BM_AddSurface)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"gif_add_surface quality 0 / read-back", "BM_AddSurface/0", "BM_ReadBack"},
        {"gif_add_surface quality 1 / read-back", "BM_AddSurface/1", "BM_ReadBack"},
        {"gif_add_surface quality 2 / read-back", "BM_AddSurface/2", "BM_ReadBack"},
        {"gif_add_surface quality 3 / read-back", "BM_AddSurface/3", "BM_ReadBack"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
