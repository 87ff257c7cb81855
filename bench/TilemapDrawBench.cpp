// Drawing a tilemap through a view costs what its visible cells cost: a 1,000 x 1,000-cell map seen
// through a 640 x 360 view against a map of exactly the view's size, in the same run. The ratio
// stays near 1 because the cells outside the view are never visited.
#include "core/datafile/GameData.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureTable.h"
#include "layers/Background.h"
#include "layers/LayerTypes.h"
#include "layers/rendering/TilemapDraw.h"
#include "runtime/containers/GameDataView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kTileSize = 16;
constexpr int32_t kViewWidth = 640, kViewHeight = 360;

// A tile set of sixteen 16 x 16 tiles on an untrimmed page entry of page 0, read as the game data
// reader reads it.
struct TileSetData {
    std::vector<uint8_t> bytes;

    TileSetData() {
        g_GameData.version2 = true;
        datafile::DataFileWriter writer;
        datafile::WriteGeneralHeader(writer, datafile::GeneralHeader{});
        writer.PlaceStrings();
        datafile::PageEntryDef entry;
        entry.width = entry.cropWidth = entry.originalWidth = 4 * kTileSize;
        entry.height = entry.cropHeight = entry.originalHeight = 4 * kTileSize;
        datafile::TileSetDef set;
        set.name = "ts_bench";
        set.pageEntry = 0;
        set.tileColumns = 4;
        set.tileCount = 16;
        for (uint32_t tile = 0; tile < 16; ++tile) set.frames.push_back(tile);
        datafile::WriteTileSets(writer, {set}, datafile::WriteTexturePageEntries(writer, {entry}));
        bytes = writer.Build();
        GameDataView file(bytes.data(), uint32_t(bytes.size()));
        uint64_t at = 8;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);)
            if (chunk.tag == ChunkTag("BGND")) Background_Load(chunk);
        GR_Texture_Create_Empty(256, 256, false, false, SURFACE_RGBA8);
    }
};

// A map of width x height cells, every cell a tile.
struct Map {
    std::vector<uint32_t> cells;
    CLayerTilemapElement element;

    Map(int32_t width, int32_t height) : cells(size_t(width) * size_t(height)) {
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint32_t(1 + i % 15);
        element.tileSet = 0;
        element.width = width;
        element.height = height;
        element.cells = cells.data();
    }
};

void DrawThrough(benchmark::State& state, const Map& map, VisibleBounds view) {
    for (auto _ : state) {
        Draw_TilemapElement(view, nullptr, &map.element, 0, 0, 0);
        // What one frame drew goes on; the batch starts the next frame empty.
        GR_VertexBuilder_Flush();
    }
}

void BM_VisibleSizedMap(benchmark::State& state) {
    static const Map map(kViewWidth / kTileSize, (kViewHeight + kTileSize - 1) / kTileSize);
    DrawThrough(state, map, {0, 0, float(kViewWidth), float(kViewHeight)});
}
BENCHMARK(BM_VisibleSizedMap);

// The view looks into the middle of the big map.
void BM_HugeMapThroughView(benchmark::State& state) {
    static const Map map(1000, 1000);
    constexpr float left = 4000, top = 6000;
    DrawThrough(state, map, {left, top, left + float(kViewWidth), top + float(kViewHeight)});
}
BENCHMARK(BM_HugeMapThroughView);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static const TileSetData tileSets;
    Bench_RatioReporter reporter(
        {{"1000 x 1000 map through a 640 x 360 view / map of the view's size", "BM_HugeMapThroughView",
          "BM_VisibleSizedMap"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
