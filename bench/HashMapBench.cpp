// Integer-keyed HashMap against std::unordered_map, both measured in this run; the summary gives
// HashMap's time as a ratio of the standard map's.
#include "BenchSupport.h"
#include "runtime/containers/HashMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Variable ids as member maps see them, visited in a shuffled order.
std::vector<int> ShuffledKeys(int firstKey, int count) {
    std::vector<int> keys(count);
    for (int i = 0; i < count; ++i) keys[i] = firstKey + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

struct RunnerMap {
    static constexpr const char* kName = "HashMap";
    HashMap<int, int> map{8};
    void Insert(int key, int value) { map.Insert(key, value); }
    bool Has(int key) const { return map.Find(key) != nullptr; }
};

struct StandardMap {
    static constexpr const char* kName = "unordered_map";
    std::unordered_map<int, int> map;
    void Insert(int key, int value) { map.insert_or_assign(key, value); }
    bool Has(int key) const { return map.find(key) != map.end(); }
};

// Fills a map that starts small, as a new object's member map does: a struct's handful of
// members, or a name table's thousands. The large case also measures the allocator, since the
// element array is replaced at every doubling.
template <typename Map>
void Insert(benchmark::State& state, int count) {
    const std::vector<int> keys = ShuffledKeys(100000, count);
    for (auto _ : state) {
        Map map;
        for (int key : keys) map.Insert(key, key);
        benchmark::DoNotOptimize(map.Has(keys[0]));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Half the lookups hit, half miss.
template <typename Map>
void Find(benchmark::State& state, int count) {
    const std::vector<int> stored = ShuffledKeys(100000, count);
    const std::vector<int> probes = ShuffledKeys(100000 + count / 2, count);
    Map map;
    for (int key : stored) map.Insert(key, key);
    for (auto _ : state) {
        int hits = 0;
        for (int key : probes) hits += map.Has(key);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

constexpr int kSizes[] = {16, 4096};

std::string BenchmarkName(const char* operation, const char* map, int size) {
    return std::string(operation) + "/" + map + "/" + std::to_string(size);
}

template <typename Map>
void RegisterFor(int size) {
    benchmark::RegisterBenchmark(BenchmarkName("Insert", Map::kName, size).c_str(), Insert<Map>, size);
    benchmark::RegisterBenchmark(BenchmarkName("Find", Map::kName, size).c_str(), Find<Map>, size);
}

}  // namespace

int main(int argc, char** argv) {
    for (int size : kSizes) {
        RegisterFor<RunnerMap>(size);
        RegisterFor<StandardMap>(size);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<Bench_Comparison> comparisons;
    for (const char* operation : {"Insert", "Find"}) {
        for (int size : kSizes) {
            comparisons.push_back({std::string(operation) + " " + std::to_string(size) + " keys: HashMap / unordered_map",
                                   BenchmarkName(operation, RunnerMap::kName, size),
                                   BenchmarkName(operation, StandardMap::kName, size)});
        }
    }
    Bench_RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
