// The game's wall paths: a cell read by room pixel and a cell write, each through VM_CallBuiltin
// on a tilemap the room's element cache holds, against a direct read of the cell array in the same
// run. Neither call may allocate.
#include "layers/builtins/LayerBuiltins.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "layers/Tilemap.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// Three operations step along the same diagonal of one tilemap: a direct array read as the
// baseline, and the two builtins called by looked-up id. The tilemap lives in a static world that
// main builds before any benchmark, so room set-up is never timed. Measure gives each benchmark
// its own operands, makes one untimed call, then times the operation and checks the result.
constexpr int32_t kTileSize = 16;
constexpr int32_t kCells = 64;  // the map is kCells x kCells

// Layers exist in games of the second data format; their pools are made before the room starts.
struct Version2Game {
    Version2Game() {
        g_GameData.version2 = true;
        Layer_InitPools();
    }
};

// The base comes first for its order: base constructors run before members, so the pools exist
// when the room member is built, and the constructor body then finds the room ready.
struct Walls : Version2Game {
    CLayerTilemapElement* tilemap = nullptr;
    int32_t getAtPixel = -1, set = -1;

    static datafile::TileSetDef TileSet() {
        datafile::TileSetDef set;
        set.name = "ts_walls";
        set.tileWidth = set.tileHeight = kTileSize;
        set.tileCount = 16;
        set.tileColumns = 4;
        for (uint32_t tile = 0; tile < 16; ++tile) set.frames.push_back(tile);
        return set;
    }

    BenchRoom room{0, {}, {}, {TileSet()}};

    Walls() {
        // Must precede the two name lookups at the end, which would otherwise have nothing to
        // find.
        Layer_RegisterBuiltins();
        CLayer* layer = Layer_CreateNamed(Run_Room, 0, "Walls");
        tilemap = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
        tilemap->tileSet = 0;
        Layer_ResizeTilemap(tilemap, kCells, kCells);
        Layer_AddElement(Run_Room, layer, tilemap, true);
        // A row is 64 cells, a multiple of 16, so the cell in column x holds x % 16 in every row.
        for (int32_t cell = 0; cell < kCells * kCells; ++cell) tilemap->cells[cell] = uint32_t(cell % 16);
        Code_Function_IndexOf("tilemap_get_at_pixel", &getAtPixel);
        Code_Function_IndexOf("tilemap_set", &set);
    }
};

Walls& World() {
    static Walls walls;
    return walls;
}

struct Operands {
    RValue args[4];
    // These point into the object itself, so a copy would still refer to the original's arguments;
    // pass Operands by reference.
    RValue* pointers[4] = {&args[0], &args[1], &args[2], &args[3]};
    RValue result;
    int32_t step = 0;

    Operands() {
        for (RValue& arg : args) Value_InitReal(&arg, 0);
        Value_InitReal(&args[0], World().tilemap->id);
        Value_InitUnset(&result);
    }
    // The next point walks the map diagonally, a cell a call.
    int32_t Next() { return step = (step + 1) % kCells; }
};

// Does the pixel-to-cell arithmetic too, so the baseline is more than a bare load. Cell 5 gives
// 80.5, which divides back to 5, and index 5 * 64 + 5 = 325.
constexpr auto DirectRead = [](Operands& o) {
    const int32_t cell = o.Next();
    const float x = float(cell * kTileSize) + 0.5f, y = float(cell * kTileSize) + 0.5f;
    const CLayerTilemapElement* tilemap = World().tilemap;
    benchmark::DoNotOptimize(tilemap->cells[int32_t(y / kTileSize) * tilemap->width + int32_t(x / kTileSize)]);
};

constexpr auto GetAtPixel = [](Operands& o) {
    const int32_t cell = o.Next();
    o.args[1].real = cell * kTileSize + 0.5;
    o.args[2].real = cell * kTileSize + 0.5;
    VM_CallBuiltin(nullptr, nullptr, o.result, 3, World().getAtPixel, o.pointers);
    benchmark::DoNotOptimize(o.result);
};

// Writes the value the constructor put there: cell (5, 5) is index 325, and 325 % 16 = 5. The map
// therefore stays the same whatever order the benchmarks run in.
constexpr auto Set = [](Operands& o) {
    const int32_t cell = o.Next();
    o.args[1].real = cell % 16;
    o.args[2].real = cell;
    o.args[3].real = cell;
    VM_CallBuiltin(nullptr, nullptr, o.result, 4, World().set, o.pointers);
    benchmark::DoNotOptimize(o.result);
};

template <class Operation>
void Measure(benchmark::State& state, Operation operation) {
    Operands operands;
    // One call outside the measurement, so that anything set up on first use is not counted as an
    // allocation of the timed calls.
    operation(operands);
    Bench_TimeWithoutAllocating(state, "the call allocated memory", operation, operands);
    // The direct read never writes result, which stays unset, so the kind test keeps this check to
    // calls that returned a number.
    if (Value_Kind(&operands.result) == VALUE_REAL && operands.result.real < 0)
        state.SkipWithError("the lookup missed the map");
}

void BM_DirectCellRead(benchmark::State& state) { Measure(state, DirectRead); }
BENCHMARK(BM_DirectCellRead);

void BM_TilemapGetAtPixel(benchmark::State& state) { Measure(state, GetAtPixel); }
BENCHMARK(BM_TilemapGetAtPixel);

void BM_TilemapSet(benchmark::State& state) { Measure(state, Set); }
BENCHMARK(BM_TilemapSet);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    World();
    Bench_RatioReporter reporter({{"tilemap_get_at_pixel / direct cell read", "BM_TilemapGetAtPixel", "BM_DirectCellRead"},
                                  {"tilemap_set / direct cell read", "BM_TilemapSet", "BM_DirectCellRead"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
