// zip_unzip and zip_save of 200 files, 16 MiB in all, each against doing the same with the
// library directly and whole-file writes through the sandbox, measured in the same run.
#include "core/objects/AsyncEvents.h"
#include "data/buffers/AsyncSaveLoad.h"
#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "data/zip/ZipExtract.h"
#include "data/zip/ZipFile.h"
#include "data/zip/ZipSave.h"
#include "network/AsyncRequest.h"
#include "runtime/code/WorkingDirectory.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/JobManager.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr size_t kFileBytes = (size_t(16) << 20) / kFiles;

// Text-like bytes that compress about as well as game data does.
std::string FileContent(int index) {
    std::string bytes(kFileBytes, ' ');
    uint32_t state = uint32_t(index) * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char('a' + (state >> 28));
    }
    return bytes;
}

std::string SourceName(int index) { return "src/" + std::to_string(index) + ".txt"; }

// A game folder holding the sources (the current directory) and a save area holding the archive,
// made once for the whole program; the archive is built by the library itself.
struct World {
    fs::path root;
    std::string archivePath;
    JobManager jobs;

    World() {
        root = fs::temp_directory_path() / ("zip-bench-" + std::to_string(getpid()));
        fs::create_directories(root / "game/src");
        fs::create_directories(root / "save");
        fs::current_path(root / "game");
        SavePaths_SetSavePrefix((root / "save").string() + "/");
        SavePaths_SetGameDirectory((root / "game").string() + "/");
        Runner_SetWorkingDirectory((root / "game/data.win").c_str());
        static DummyConsole quiet;
        g_DebugConsole = &quiet;
        // Jobs run on this thread between passes, so that one iteration is one whole save.
        jobs.Init(3);
        g_pJobManager = &jobs;
        for (int i = 0; i < kFiles; ++i) std::ofstream(root / "game" / SourceName(i), std::ios::binary) << FileContent(i);
        archivePath = (root / "save/bench.zip").string();
        zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        std::vector<std::string> contents;
        contents.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            contents.push_back(FileContent(i));
            zip_file_add(archive, SourceName(i).c_str(),
                         zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0), 0);
        }
        zip_close(archive);
    }
    ~World() {
        g_pJobManager = nullptr;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// What zip_unzip does, with the library directly: every entry read whole by its declared size and
// written through the sandbox.
void UnzipDirectly(const std::string& archivePath, const std::string& destination) {
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, nullptr);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<char> bytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        bytes.resize(stat.size);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        LoadSave_WriteSaveFile((destination + "/" + stat.name).c_str(), bytes.data(), int(bytes.size()));
    }
    zip_discard(archive);
}

// What zip_save does, with the library directly: the sources read whole, the archive built in
// memory and written through the sandbox.
void SaveDirectly() {
    std::vector<std::pair<char*, int>> sources;
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t* archive = zip_open_from_source(output, ZIP_TRUNCATE, nullptr);
    zip_source_keep(output);
    for (int i = 0; i < kFiles; ++i) {
        int size = 0;
        char* block = LoadSave_ReadBundleFile(SourceName(i).c_str(), &size);
        sources.emplace_back(block, size);
        zip_file_add(archive, SourceName(i).c_str(), zip_source_buffer(archive, block, zip_uint64_t(size), 0), 0);
    }
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(output, &stat);
    std::vector<char> bytes(stat.size);
    zip_source_open(output);
    zip_source_read(output, bytes.data(), stat.size);
    zip_source_close(output);
    zip_source_free(output);
    LoadSave_WriteSaveFile("direct.zip", bytes.data(), int(bytes.size()));
    for (auto& [block, size] : sources) MemoryManager_Free(block);
}

bool RequestsPending() {
    MutexLock lock(Async_HttpMutex());
    return AsyncRequestQueue != nullptr;
}

// One zip_save to its end: the async pass and the jobs, turn about.
void SaveThroughTheRunner(TVZipFile* zip) {
    Zip_Save(zip, "runner.zip");
    JobManager& jobs = TheWorld().jobs;
    do {
        Async_ProcessRequests();
        while (jobs.RunNextJob(jobs.workerQueues[0])) {
        }
    } while (RequestsPending());
}

void BM_Unzip(benchmark::State& state) {
    const World& world = TheWorld();
    const std::string destination = LoadSave_SavePath("unzipped");
    for (auto _ : state) benchmark::DoNotOptimize(Zip_UnzipToDirectory(world.archivePath, destination));
    Bench_RatioCounter(
        state, "ratio_to_library", 3, [&] { Zip_UnzipToDirectory(world.archivePath, destination); },
        [&] { UnzipDirectly(world.archivePath, destination); });
    state.SetBytesProcessed(state.iterations() * int64_t(kFiles * kFileBytes));
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    TheWorld();
    auto* zip = new TVZipFile(0);
    for (int i = 0; i < kFiles; ++i) zip->entries.push_back({SourceName(i), SourceName(i), 0});
    for (auto _ : state) SaveThroughTheRunner(zip);
    Bench_RatioCounter(state, "ratio_to_library", 3, [&] { SaveThroughTheRunner(zip); }, [] { SaveDirectly(); });
    state.SetBytesProcessed(state.iterations() * int64_t(kFiles * kFileBytes));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
