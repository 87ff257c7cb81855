// The main thread's time per frame while 16 external 1024 x 1024 pages of an on-demand texture
// group load in the background, against loading them synchronously in one frame; and building the
// collision masks of a 32-frame 64 x 64 sprite against one pass reading its pixels. Each pair in
// the same run.
#include "data/files/SavePaths.h"
#include "datafile/GameChunks.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "platform/images/PngEncoder.h"
#include "runtime/code/WorkingDirectory.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"
#include "sprites/Sprite.h"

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

// Two pairs of benchmarks run here. The page pair shares one world, built on first use: it writes
// the PNG pages and a small game data file, loads the group and page chunks and starts the
// workers. Each page iteration then unloads group 0, waits for the device and times a fresh load.
// The mask pair does not touch that world and builds its own sprite for each run. At the end the
// reporter in main pairs the results by their full names, and the temporary folder is removed.
constexpr int kPages = 16;
constexpr int kSide = 1024;

// A game folder with the group's page files and the loaded textures and groups; made once.
struct PageWorld {
    fs::path folder;
    std::vector<uint8_t> file;
    JobManager jobs;
    TextureLoadManager loader;
    bool ready = false;

    PageWorld() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("texture_load_bench_" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        // The shifted term changes once every 4,096 bytes, which is one row of 1,024 pixels.
        // Without it the pattern would repeat every 256 bytes and all rows would be equal: byte 0
        // is 0, and byte 4,096 is 0 ^ 1 = 1.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7) ^ (i >> 12));
        const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, kSide, kSide, platform::PngSettings::Default);
        datafile::DataFileWriter writer;
        // The files written below are named from this group name, the page's index and this
        // extension, pages_0.png to pages_15.png, so these must change together.
        datafile::TextureGroupDef group{"pages", "", ".png", 1, {}, {}, {}, {}};
        std::vector<datafile::TexturePageDef> pages(kPages);
        for (int i = 0; i < kPages; ++i) {
            // The stream is a temporary, so each file is flushed and closed before the next one is
            // opened.
            std::ofstream(folder / ("pages_" + std::to_string(i) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            pages[size_t(i)].width = pages[size_t(i)].height = kSide;
            pages[size_t(i)].fileIndex = i;
            group.textures.push_back(i);
        }
        datafile::WriteTextureGroups(writer, {group});
        datafile::WriteTexturePages(writer, pages);
        file = writer.Build();
        // Graphics start clears the texture table: the display comes before the pages.
        if (!Bench_StartDisplay(64, 64)) return;
        fs::current_path(folder);
        SavePaths_SetGameDirectory(folder.string() + "/");
        SavePaths_SetSavePrefix((folder / "save").string() + "/");
        Runner_SetWorkingDirectory((folder / "data.win").c_str());
        // The bytes belong to a member, not to a local of this constructor, so they live as long
        // as the world does.
        GameDataView view(file.data(), uint32_t(file.size()));
        uint64_t at = 8;
        for (GameDataChunk chunk; view.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("TGIN")) TextureGroup_LoadChunk(chunk);
            if (chunk.tag == ChunkTag("TXTR")) Texture_LoadChunk(chunk);
        }
        jobs.Init();
        jobs.StartWorkers();
        // Both global pointers lead into this object, which is why the world must not be destroyed
        // while the workers run.
        g_pJobManager = &jobs;
        loader.Init();
        g_TextureLoadManager = &loader;
        // The loop above just stops when NextChunk returns false, so a broken file has to be told
        // from a finished one here.
        ready = !view.Failed();
    }
};

// Made by the first benchmark that needs it and left to the process end with its workers; only
// its folder is removed.
PageWorld* s_world = nullptr;

PageWorld& World() {
    // A world that failed to start is kept as well: later calls get it back with ready false and
    // do not try again.
    if (!s_world) s_world = new PageWorld();
    return *s_world;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Adds up only the main thread's slices, the request and then each Update with its device work,
// and reports their mean. A request of 2 ms and three updates of 4, 4 and 2 ms give 12 / 4 = 3 ms,
// with the sleeps left out.
void BM_PagesAsync(benchmark::State& state) {
    PageWorld& world = World();
    if (!world.ready) return state.SkipWithError("no display or game");
    for (auto _ : state) {
        world.loader.UnloadGroup(0);
        // Waiting before the clock starts keeps the device work left by the unload out of the
        // measured time.
        Bench_FinishDevice();
        double mainThread = 0;
        int frames = 0;
        auto start = std::chrono::steady_clock::now();
        world.loader.LoadGroup(0, true, true);
        for (;;) {
            mainThread += SecondsSince(start);
            ++frames;
            // Tested after the frame is counted, so frames is at least 1 when the mean is taken.
            if (world.loader.GroupRequests().empty()) break;
            // The rest of the frame, during which the workers read and decode.
            Thread_Sleep(1);
            start = std::chrono::steady_clock::now();
            world.loader.Update();
            Bench_FinishDevice();
        }
        // An empty request list only shows that nothing is pending; the flag shows that the pages
        // really arrived.
        if (!TextureGroup_Get(0)->fetched) state.SkipWithError("the group was not fetched");
        state.SetIterationTime(mainThread / frames);
        state.counters["frames"] = frames;
    }
}

void BM_PagesSynchronous(benchmark::State& state) {
    PageWorld& world = World();
    if (!world.ready) return state.SkipWithError("no display or game");
    for (auto _ : state) {
        world.loader.UnloadGroup(0);
        Bench_FinishDevice();
        const auto start = std::chrono::steady_clock::now();
        if (!world.loader.LoadGroup(0, true, false)) state.SkipWithError("the group did not load");
        // Inside the timed span, as in the background loop, so both sides pay for the device's
        // share of the load.
        Bench_FinishDevice();
        state.SetIterationTime(SecondsSince(start));
    }
}

constexpr int kFrames = 32, kMaskSide = 64;

// A sprite made at run time whose frames have scattered clear pixels.
struct MaskSprite {
    CSprite sprite;
    MaskSprite() {
        sprite.width = sprite.height = kMaskSide;
        sprite.frameCount = kFrames;
        for (int f = 0; f < kFrames; ++f) {
            auto* bitmap = new CBitmap32(kMaskSide, kMaskSide, 0xFFFFFFFF);
            int32_t bytes = 0;
            uint32_t* bits = bitmap->GetBits(&bytes);
            // Clears about one pixel in seven, shifted from frame to frame. Frame 0 clears pixels
            // 0, 7, 14 and so on; frame 1 clears 2, 9, 16, since 2 * 31 + 1 = 63 divides by 7.
            for (int i = 0; i < kMaskSide * kMaskSide; ++i)
                if ((i * 31 + f) % 7 == 0) bits[i] = 0;
            sprite.bitmaps.push_back(bitmap);
        }
    }
};

void BM_BuildMasks(benchmark::State& state) {
    MaskSprite masked;
    for (auto _ : state) {
        masked.sprite.BuildMasks();
        benchmark::DoNotOptimize(masked.sprite.masks.data());
    }
}

void BM_ReadPixels(benchmark::State& state) {
    MaskSprite masked;
    for (auto _ : state) {
        uint32_t solid = 0;
        for (const CBitmap32* bitmap : masked.sprite.bitmaps) {
            int32_t bytes = 0;
            const uint32_t* bits = bitmap->GetBits(&bytes);
            // The top byte is the alpha: a white pixel adds 1 and a cleared one adds 0. The sum
            // gives the loop a result the compiler has to keep.
            for (int i = 0; i < kMaskSide * kMaskSide; ++i) solid += (bits[i] >> 24) != 0;
        }
        benchmark::DoNotOptimize(solid);
    }
}

// The iteration count and manual timing become part of the reported name, so a change here needs
// the same change in the names main gives the reporter.
BENCHMARK(BM_PagesAsync)->UseManualTime()->Iterations(Bench_Count(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesSynchronous)->UseManualTime()->Iterations(Bench_Count(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMasks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Returns before any benchmark runs, so a mistyped option leaves no folder behind.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter(
        {{"16 pages of 1024 x 1024: main thread per frame, background / synchronous",
          "BM_PagesAsync/iterations:3/manual_time", "BM_PagesSynchronous/iterations:3/manual_time"},
         {"Masks of 32 frames of 64 x 64: BuildMasks / one pixel pass", "BM_BuildMasks", "BM_ReadPixels"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Null when a filter left out both page benchmarks.
    if (s_world) fs::remove_all(s_world->folder);
    return 0;
}
