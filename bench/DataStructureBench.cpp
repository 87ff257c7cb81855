// The data-structure containers against the standard containers holding the same values, all
// measured in this run; the summary gives each container's time as a ratio of its standard
// counterpart's. Map keys are texts, as the game's save maps have them.
#include "BenchSupport.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "runtime/values/Value.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Entries put into each container and operations timed per iteration. Every benchmark here
// multiplies it by the iteration count for its items processed, so the reported rates are per
// value.
constexpr int kCount = 4096;

// Consecutive numbers keep the texts distinct: first = 0 gives key0 to key4095.
std::vector<std::string> KeyTexts(int first) {
    std::vector<std::string> keys;
    for (int i = 0; i < kCount; ++i) keys.push_back("key" + std::to_string(first + i));
    return keys;
}

// The keys as string values, made once outside the timed loops.
std::vector<RValue> KeyValues(const std::vector<std::string>& texts) {
    std::vector<RValue> values(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        values[i].flags = 0;
        Value_InitString(&values[i], texts[i].c_str());
    }
    return values;
}

RValue Number(double x) {
    RValue value;
    Value_InitReal(&value, x);
    return value;
}

// Gives the map the same Key, Keys, Insert and Has as StandardMap, so one template times both with
// calls bound at compile time. Each side has its own Key type, so turning texts into string values
// happens in Keys, before any timing.
struct RunnerMap {
    static constexpr const char* kName = "CDS_Map";
    using Key = RValue;
    static std::vector<Key> Keys(int first) { return KeyValues(KeyTexts(first)); }
    CDS_Map map;
    void Insert(const Key& key, const RValue& value) { map.Add(&key, &value); }
    bool Has(const Key& key) const { return map.Find(&key) != nullptr; }
};

struct StandardMap {
    static constexpr const char* kName = "unordered_map";
    using Key = std::string;
    static std::vector<Key> Keys(int first) { return KeyTexts(first); }
    std::unordered_map<std::string, RValue> map;
    // emplace leaves an existing entry alone; as the keys are distinct, every call here adds one.
    void Insert(const Key& key, const RValue& value) { map.emplace(key, value); }
    bool Has(const Key& key) const { return map.find(key) != map.end(); }
};

template <typename Map>
void MapInsert(benchmark::State& state) {
    const auto keys = Map::Keys(0);
    const RValue value = Number(1);
    for (auto _ : state) {
        // The map lives for one iteration, so its construction, its growth from empty and its
        // destruction are all in the time.
        Map map;
        for (const auto& key : keys) map.Insert(key, value);
        // Uses the filled map, so the compiler cannot drop the inserts. It adds one lookup to 4096
        // inserts.
        benchmark::DoNotOptimize(map.Has(keys[0]));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Half the lookups hit, half miss.
template <typename Map>
void MapFind(benchmark::State& state) {
    const auto stored = Map::Keys(0);
    // The probes are key2048 to key6143 and the map holds key0 to key4095, so hits ends at 2048 in
    // each pass.
    const auto probes = Map::Keys(kCount / 2);
    const RValue value = Number(1);
    Map map;
    for (const auto& key : stored) map.Insert(key, value);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& key : probes) hits += map.Has(key);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

struct RunnerList {
    static constexpr const char* kName = "CDS_List";
    CDS_List list;
    void Append(const RValue& value) { list.Add(&value); }
    // Reads the item's real directly, so the index must be in range and the item must be a number,
    // as the list benchmarks ensure.
    double At(int32_t i) const { return list.GetItem(i)->real; }
};

struct StandardList {
    static constexpr const char* kName = "vector";
    std::vector<RValue> list;
    void Append(const RValue& value) { list.push_back(value); }
    double At(int32_t i) const { return list[size_t(i)].real; }
};

template <typename List>
void ListAppend(benchmark::State& state) {
    for (auto _ : state) {
        // Nothing is reserved on either side, so regrowing the storage is part of what is timed.
        // Number(i) is also built inside the loop, at the same cost for both.
        List list;
        for (int i = 0; i < kCount; ++i) list.Append(Number(i));
        benchmark::DoNotOptimize(list.At(0));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <typename List>
void ListRead(benchmark::State& state) {
    List list;
    for (int i = 0; i < kCount; ++i) list.Append(Number(i));
    for (auto _ : state) {
        double sum = 0;
        // Summing makes every read count towards a result that is kept: 0 + 1 + ... + 4095 =
        // 8386560.
        for (int32_t i = 0; i < kCount; ++i) sum += list.At(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Registration and the summary both build names here, so they agree: "MapInsert" and "CDS_Map"
// give "MapInsert/CDS_Map".
std::string BenchmarkName(const char* operation, const char* container) {
    return std::string(operation) + "/" + container;
}

struct Comparison {
    const char* operation;
    const char* ours;
    const char* theirs;
};

// The operation texts must match those in RegisterMap and RegisterList, or a row would name a
// benchmark that was never registered.
constexpr Comparison kComparisons[] = {
    {"MapInsert", RunnerMap::kName, StandardMap::kName},
    {"MapFind", RunnerMap::kName, StandardMap::kName},
    {"ListAppend", RunnerList::kName, StandardList::kName},
    {"ListRead", RunnerList::kName, StandardList::kName},
};

template <typename Map>
void RegisterMap() {
    benchmark::RegisterBenchmark(BenchmarkName("MapInsert", Map::kName).c_str(), MapInsert<Map>);
    benchmark::RegisterBenchmark(BenchmarkName("MapFind", Map::kName).c_str(), MapFind<Map>);
}

template <typename List>
void RegisterList() {
    benchmark::RegisterBenchmark(BenchmarkName("ListAppend", List::kName).c_str(), ListAppend<List>);
    benchmark::RegisterBenchmark(BenchmarkName("ListRead", List::kName).c_str(), ListRead<List>);
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmarks are templates registered by call, so this has to come before
    // RunSpecifiedBenchmarks.
    RegisterMap<RunnerMap>();
    RegisterMap<StandardMap>();
    RegisterList<RunnerList>();
    RegisterList<StandardList>();
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over is reported and ends the
    // program before a run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<Bench_Comparison> comparisons;
    for (const Comparison& c : kComparisons) {
        // The first row reads "MapInsert 4096 values: CDS_Map / unordered_map", followed by the
        // two benchmark names whose times are divided.
        comparisons.push_back({std::string(c.operation) + " " + std::to_string(kCount) + " values: " + c.ours + " / " + c.theirs,
                               BenchmarkName(c.operation, c.ours), BenchmarkName(c.operation, c.theirs)});
    }
    Bench_RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
