// The main thread's time to add a sprite from a 2048 x 2048 PNG strip of 8 frames in the
// background (sprite_add_ext: the call, then every frame's step of the texture load manager until
// the sprite is built) against adding it at once (sprite_add), in the same run.
#include "core/services/SpriteLoading.h"
#include "data/files/SavePaths.h"
#include "graphics/textures/TextureLoadManager.h"
#include "platform/images/PngEncoder.h"
#include "runtime/code/WorkingDirectory.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include "BenchDisplay.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 2048, kFrames = 8;
constexpr const char* kStrip = "strip.png";

// A game folder holding the strip, the display, the workers and the texture load manager; made once.
struct StripWorld {
    fs::path folder;
    JobManager jobs;
    TextureLoadManager loader;
    bool ready = false;

    StripWorld() {
        folder = fs::temp_directory_path() / ("sprite_load_bench_" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7) ^ (i >> 13));
        const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, kSide, kSide, platform::PngSettings::Default);
        std::ofstream(folder / kStrip, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!Bench_StartDisplay(64, 64)) return;
        SavePaths_SetGameDirectory(folder.string() + "/");
        SavePaths_SetSavePrefix((folder / "save").string() + "/");
        Runner_SetWorkingDirectory((folder / "data.win").c_str());
        jobs.Init();
        jobs.StartWorkers();
        g_pJobManager = &jobs;
        loader.Init();
        g_TextureLoadManager = &loader;
        ready = true;
    }
};

// Made by the first benchmark that needs it and left to the process end with its workers; only
// its folder is removed.
StripWorld* s_world = nullptr;

StripWorld& World() {
    if (!s_world) s_world = new StripWorld();
    return *s_world;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Built(int32_t sprite) { return Sprite_Exists(sprite) && Sprite_Get(sprite)->frameCount == kFrames; }

void BM_SpriteAddExt(benchmark::State& state) {
    StripWorld& world = World();
    if (!world.ready) return state.SkipWithError("no display");
    for (auto _ : state) {
        Bench_FinishDevice();
        auto start = std::chrono::steady_clock::now();
        const int32_t sprite = Sprite_AddExt(kStrip, kFrames, 0, 0, true);
        double mainThread = SecondsSince(start);
        int frames = 1;
        while (!world.loader.ImageRequests().empty()) {
            // The rest of the frame, during which the workers read and decode.
            Thread_Sleep(1);
            start = std::chrono::steady_clock::now();
            world.loader.Update();
            Bench_FinishDevice();
            mainThread += SecondsSince(start);
            ++frames;
        }
        if (!Built(sprite)) state.SkipWithError("the sprite was not built");
        Sprite_Delete(sprite);
        state.SetIterationTime(mainThread);
        state.counters["frames"] = frames;
    }
}

void BM_SpriteAdd(benchmark::State& state) {
    if (!World().ready) return state.SkipWithError("no display");
    for (auto _ : state) {
        Bench_FinishDevice();
        const auto start = std::chrono::steady_clock::now();
        const int32_t sprite = Sprite_Add(kStrip, kFrames, false, false, false, 0, 0);
        Bench_FinishDevice();
        state.SetIterationTime(SecondsSince(start));
        if (!Built(sprite)) state.SkipWithError("the sprite was not built");
        Sprite_Delete(sprite);
    }
}

BENCHMARK(BM_SpriteAddExt)->UseManualTime()->Iterations(Bench_Count(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteAdd)->UseManualTime()->Iterations(Bench_Count(3))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter({{"A 2048 x 2048 strip of 8 frames: main thread, sprite_add_ext / sprite_add",
                                   "BM_SpriteAddExt/iterations:3/manual_time",
                                   "BM_SpriteAdd/iterations:3/manual_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (s_world) fs::remove_all(s_world->folder);
    return 0;
}
