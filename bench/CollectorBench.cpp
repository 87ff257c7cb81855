// The collector per frame on a heap shaped like a game's: tens of thousands of live entity
// structs, each with an array and a link to a shared struct, of which a few are replaced every
// frame, and short-lived structs and arrays made every frame. The whole frame is timed: its
// allocations, the write barrier's work and the collector's step. Its processor time is that of
// every thread of the process, so that with freeing on the collector thread (1) that thread's work
// counts as well as with freeing on the main thread (0); the mean, 99th percentile and worst frame
// are reported with their wall times, and the live objects at the start and the end of the run.
// The step alone is also reported against the marking budget of 100 microseconds: over all steps
// (budget_ratio) and over the steps that only mark (marking_step_budget_ratio); a step that
// finishes a collection also sweeps, promotes and compacts, and is reported apart. The frame's
// mean and 99th percentile are also given as ratios to the same frame made of plain heap blocks,
// timed in the same run frame by frame beside it. What bounds those two figures is reported too:
// the share of frames whose step marked up to the budget's deadline, and the frames that finish a
// collection of generation 2 or older (their share of the frames, their times, and what they add
// to the mean).
#include "BenchSupport.h"

#include "runtime/values/Array.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/memory/ValuePool.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/values/Value.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kEntities = 20000;
constexpr int32_t kItemsPerEntity = 8;
// Entities point at one of a few long-lived structs, so that a replaced entity is garbage.
constexpr int32_t kTeams = 16;
constexpr int kReplacedPerFrame = 40;
constexpr int kGarbagePerFrame = 300;
constexpr int64_t kBudgetMicroseconds = 100;

class GameHeap {
public:
    GameHeap() {
        MemoryManager_Init();
        // As loading leaves it: the global object in the oldest generation holds the container.
        g_GC.allocationGeneration = GC_LOAD_GENERATION;
        g_GlobalObject = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        g_GlobalObject->AddObject("ObjectContainer", GC_GetGlobalContainer(), 0);
        GC_Generations()[GC_LOAD_GENERATION].Remember(g_GlobalObject);
        g_GC.allocationGeneration = 0;

        world_ = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        g_GlobalObject->AddObject("world", world_, 0);
        RValue* teams = world_->GetOrAddMemberByName("teams");
        for (int32_t i = 0; i < kTeams; ++i) {
            teams_[i] = NewStruct();
            Store(teams, world_, i, teams_[i]);
        }
        entities_ = world_->GetOrAddMemberByName("entities");
        // The last first: the array grows once.
        for (int32_t i = kEntities - 1; i >= 0; --i) Store(entities_, world_, i, NewEntity());
        // A few complete collections settle the generations as a game's first frames would.
        for (int32_t g = 0; g < 4; ++g) GC_Collect(g);
        // Loaded: from here on pages are made ahead, as the runner does from its first frame.
        MemoryManager_PreparePagesAhead();
        ValuePool_PreparePagesAhead();
    }

    // The 64-byte lines that an entity's member cells occupy, on average over the entities: marking
    // and freeing an entity read every one of them.
    double CellLinesPerEntity() {
        const RefDynamicArrayOfRValue* entities = entities_->array;
        int64_t lines = 0;
        std::vector<uintptr_t> entityLines;
        for (int32_t i = 0; i < entities->length; ++i) {
            entityLines.clear();
            entities->items[i].object->members->ForEach(
                [&](TVObjectBase::MemberMap::Element& element) { entityLines.push_back(uintptr_t(element.value) / 64); });
            std::sort(entityLines.begin(), entityLines.end());
            lines += std::unique(entityLines.begin(), entityLines.end()) - entityLines.begin();
        }
        return double(lines) / double(std::max(1, entities->length));
    }

    // One frame's work on the heap: entities replaced, garbage made.
    void Frame() {
        for (int i = 0; i < kReplacedPerFrame; ++i) Store(entities_, world_, Next() % kEntities, NewEntity());
        for (int i = 0; i < kGarbagePerFrame; ++i) {
            TVObjectBase* temporary = NewStruct();
            RValue* list = temporary->GetOrAddMemberByName("list");
            RValue number;
            Value_InitReal(&number, i);
            Store(list, temporary, 1, number);
        }
    }

private:
    static TVObjectBase* NewStruct() { return TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

    // An element store as compiled code makes it, with the container as the write barrier's owner.
    static void Store(RValue* cell, TVObjectBase* container, int32_t index, const RValue& value) {
        GC_PushOwner(container);
        Array_SetValue(cell, &value, container, index);
        GC_PopOwners(1);
    }

    static void Store(RValue* cell, TVObjectBase* container, int32_t index, TVObjectBase* object) {
        RValue value;
        value.object = object;
        value.flags = 0;
        value.kind = VALUE_OBJECT;
        Store(cell, container, index, value);
    }

    TVObjectBase* NewEntity() {
        TVObjectBase* entity = NewStruct();
        entity->AddReal("x", Next() % 1000, 0);
        entity->AddReal("y", Next() % 1000, 0);
        entity->AddString("name", "entity", 0);
        RValue* items = entity->GetOrAddMemberByName("items");
        for (int32_t i = 0; i < kItemsPerEntity; ++i) {
            RValue number;
            Value_InitReal(&number, i);
            Store(items, entity, i, number);
        }
        entity->AddObject("team", teams_[Next() % kTeams], 0);
        return entity;
    }

    uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }

    TVObjectBase* world_;
    TVObjectBase* teams_[kTeams];
    RValue* entities_;
    uint32_t seed_ = 1;
};

GameHeap& Heap() {
    static GameHeap heap;
    return heap;
}

// The same frames with no collector: every object a plain heap block of its record's size with a
// block for its members, every array a block of its record and items, made with malloc, written
// through, and freed with free where the game drops them (a replaced entity at once, the
// short-lived structs at the end of the frame).
class PlainHeap {
public:
    PlainHeap() : entities_(kEntities) {
        for (Entity& entity : entities_) entity = NewEntity();
    }
    ~PlainHeap() {
        for (Entity& entity : entities_) Free(entity);
    }
    PlainHeap(const PlainHeap&) = delete;
    PlainHeap& operator=(const PlainHeap&) = delete;

    void Frame() {
        for (int i = 0; i < kReplacedPerFrame; ++i) {
            Entity& entity = entities_[Next() % kEntities];
            Free(entity);
            entity = NewEntity();
        }
        for (Temporary& temporary : garbage_) temporary = {Block(kObjectBytes), Block(kMembersBytes), Block(ArrayBytes(2))};
        for (Temporary& temporary : garbage_) Free(temporary);
    }

private:
    static constexpr size_t kObjectBytes = sizeof(TVObjectBase);
    static constexpr size_t kMembersBytes = 64;
    static constexpr size_t kNameBytes = 16;
    static constexpr size_t ArrayBytes(int32_t items) { return sizeof(RefDynamicArrayOfRValue) + size_t(items) * sizeof(RValue); }
    using Entity = std::array<void*, 4>;     // the struct, its members, its name, its items
    using Temporary = std::array<void*, 3>;  // the struct, its members, its list

    static void* Block(size_t bytes) {
        void* block = std::malloc(bytes);
        std::memset(block, 0, bytes);
        benchmark::DoNotOptimize(block);
        return block;
    }
    template <size_t N>
    static void Free(std::array<void*, N>& blocks) {
        for (void*& block : blocks) std::free(std::exchange(block, nullptr));
    }
    Entity NewEntity() {
        Next();
        return {Block(kObjectBytes), Block(kMembersBytes), Block(kNameBytes), Block(ArrayBytes(kItemsPerEntity))};
    }
    uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }

    std::vector<Entity> entities_;
    std::array<Temporary, kGarbagePerFrame> garbage_{};
    uint32_t seed_ = 1;
};

struct FrameTimes {
    double mean = 0, p99 = 0, worst = 0;
};

FrameTimes Summary(std::vector<double> microseconds) {
    if (microseconds.empty()) return {};
    double total = 0.0;
    for (double t : microseconds) total += t;
    std::sort(microseconds.begin(), microseconds.end());
    const size_t p99 = std::min(microseconds.size() - 1, microseconds.size() * 99 / 100);
    return {total / double(microseconds.size()), microseconds[p99], microseconds.back()};
}

// Mean, 99th percentile and worst of a run's frame times, as counters named `prefix` + "_mean_us",
// "_p99_us" and "_worst_us".
FrameTimes FrameTimeCounters(benchmark::State& state, const std::string& prefix, std::vector<double> microseconds) {
    const FrameTimes times = Summary(std::move(microseconds));
    state.counters[prefix + "_mean_us"] = times.mean;
    state.counters[prefix + "_p99_us"] = times.p99;
    state.counters[prefix + "_worst_us"] = times.worst;
    return times;
}

// The clock's reading in microseconds; 0 when it cannot be read (a thread that has ended).
double Microseconds(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return 0.0;
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The processor time of the calling thread, in microseconds.
double ThreadCpuMicroseconds() { return Microseconds(CLOCK_THREAD_CPUTIME_ID); }

// The processor time of every thread of the process, in microseconds. The process's own clock
// counts the time of a thread running elsewhere only at the scheduler's tick (every few
// milliseconds), in lumps that fall on whichever frame reads it next; each thread's clock counts
// its time up to the moment it is read. The threads are those running when the run starts (the
// main thread, the page thread and, in mode 1, the collector thread).
class ProcessCpu {
public:
    ProcessCpu() {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks) return;
        while (const dirent* entry = readdir(tasks)) {
            const long id = std::strtol(entry->d_name, nullptr, 10);
            // A thread's processor clock, as the C library makes it for its thread functions.
            if (id > 0) clocks_.push_back(clockid_t((~clockid_t(id)) << 3) | 6);
        }
        closedir(tasks);
    }

    double Microseconds() const {
        double total = 0.0;
        for (clockid_t clock : clocks_) total += ::Microseconds(clock);
        return total;
    }

private:
    std::vector<clockid_t> clocks_;
};

void BM_CollectorStepPerFrame(benchmark::State& state) {
    GameHeap& heap = Heap();
    PlainHeap plain;
    const bool threaded = state.range(0) != 0;
    g_GC.settings.threadedFreeing = threaded;
    g_GC.settings.targetFrameTime = kBudgetMicroseconds;
    if (threaded) GC_StartThread();
    const ProcessCpu processCpu;

    // Steps that only mark, and steps that finish a collection (sweep, promotion, compaction).
    double marking = 0.0;
    double finishing = 0.0;
    double worst = 0.0;
    int64_t finished = 0;
    // Objects marked by the steps that only mark: a collection counts what it marked since it
    // started, and a step that starts one begins from none.
    int64_t markedInMarkingSteps = 0;
    std::vector<double> frameCpu, frameWall, plainCpu;
    // The frames that finish a collection of generation 2 or older: they sweep, promote and compact
    // the whole heap's slots in one step, and once they are more than 1% of the frames the 99th
    // percentile is one of them.
    std::vector<double> oldFinishCpu;
    // Steps of a collection still marking that ran to the budget's deadline rather than stopping
    // when the work ran out.
    int64_t markingToDeadline = 0;
    frameCpu.reserve(size_t(state.max_iterations));
    frameWall.reserve(size_t(state.max_iterations));
    plainCpu.reserve(size_t(state.max_iterations));
    state.counters["live_objects_start"] = g_GCSlotTable.liveCount;
    for (auto _ : state) {
        // The plain frame, on this thread alone: the collector thread's work is not its own.
        const double plainStart = ThreadCpuMicroseconds();
        plain.Frame();
        plainCpu.push_back(ThreadCpuMicroseconds() - plainStart);
        const double cpuStart = processCpu.Microseconds();
        const auto frameStart = std::chrono::steady_clock::now();
        heap.Frame();
        const int32_t visitedBefore = g_GC.inProgress ? g_GC.visited : 0;
        const auto start = std::chrono::steady_clock::now();
        GC_Collect(-1);
        const auto end = std::chrono::steady_clock::now();
        frameCpu.push_back(processCpu.Microseconds() - cpuStart);
        frameWall.push_back(std::chrono::duration<double, std::micro>(end - frameStart).count());
        const double microseconds = std::chrono::duration<double, std::micro>(end - start).count();
        state.SetIterationTime(frameWall.back() / 1e6);
        (g_GC.finishedThisStep ? finishing : marking) += microseconds;
        if (g_GC.finishedThisStep && g_GC.generationCollected >= 2) oldFinishCpu.push_back(frameCpu.back());
        if (!g_GC.finishedThisStep && microseconds >= double(kBudgetMicroseconds)) ++markingToDeadline;
        if (!g_GC.finishedThisStep) markedInMarkingSteps += g_GC.visited - visitedBefore;
        finished += g_GC.finishedThisStep;
        worst = std::max(worst, microseconds);
    }
    GC_StopThread();
    const double frames = double(state.iterations());
    const double markingSteps = std::max(1.0, frames - double(finished));
    state.counters["budget_ratio"] = (marking + finishing) / frames / double(kBudgetMicroseconds);
    state.counters["marking_step_budget_ratio"] = marking / markingSteps / double(kBudgetMicroseconds);
    state.counters["marking_step_us"] = marking / markingSteps;
    // The cost of one marked object, freeing left over from earlier sweeps included.
    state.counters["marking_ns_per_object"] =
        markedInMarkingSteps ? marking * 1000.0 / double(markedInMarkingSteps) : 0.0;
    state.counters["marked_per_step"] = double(markedInMarkingSteps) / markingSteps;
    state.counters["finishing_step_us"] = finished ? finishing / double(finished) : 0.0;
    state.counters["step_worst_us"] = worst;
    state.counters["frames_per_collection"] = finished ? frames / double(finished) : frames;
    state.counters["live_objects_end"] = g_GCSlotTable.liveCount;
    state.counters["marking_to_deadline_fraction"] = double(markingToDeadline) / frames;
    state.counters["old_finish_fraction"] = double(oldFinishCpu.size()) / frames;
    state.counters["old_finish_share_of_mean_us"] =
        std::accumulate(oldFinishCpu.begin(), oldFinishCpu.end(), 0.0) / frames;
    FrameTimeCounters(state, "old_finish_cpu", std::move(oldFinishCpu));
    const FrameTimes cpu = FrameTimeCounters(state, "frame_cpu", std::move(frameCpu));
    FrameTimeCounters(state, "frame_wall", std::move(frameWall));
    const FrameTimes baseline = FrameTimeCounters(state, "plain_frame_cpu", std::move(plainCpu));
    state.counters["frame_cpu_mean_vs_plain"] = baseline.mean > 0 ? cpu.mean / baseline.mean : 0.0;
    state.counters["frame_cpu_p99_vs_plain"] = baseline.p99 > 0 ? cpu.p99 / baseline.p99 : 0.0;
    state.counters["cell_lines_per_entity"] = heap.CellLinesPerEntity();
}
BENCHMARK(BM_CollectorStepPerFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(Bench_Count(3000));

// The step of a frame that made nothing, on the same heap: each starts and ends a collection of
// generation 0 with nothing to mark and nothing to free, which is all the collector costs a game
// that makes no garbage.
void BM_CollectorIdleStep(benchmark::State& state) {
    Heap();
    g_GC.settings.threadedFreeing = false;
    g_GC.settings.targetFrameTime = kBudgetMicroseconds;
    // Whatever the frames above left is collected first.
    for (int32_t g = 0; g < 4; ++g) GC_Collect(g);
    for (auto _ : state) GC_Collect(-1);
}
BENCHMARK(BM_CollectorIdleStep);

// Marking alone: a collection of generation 3 (every entity, its array and the shared structs)
// marked in one step on the settled heap with nothing made meanwhile, so that the cost of a marked
// object shows apart from allocation, freeing and finishing. A step with no time budget and a
// minimum beyond the heap marks everything and leaves the finishing to the next step, which is not
// timed. The fastest run is reported beside the mean: on a shared machine it varies the least.
void BM_CollectorMarkingOnly(benchmark::State& state) {
    Heap();
    g_GC.settings.threadedFreeing = false;
    for (int32_t g = 0; g < 4; ++g) GC_Collect(g);
    double fastest = 0.0;
    double total = 0.0;
    int64_t marked = 0;
    for (auto _ : state) {
        g_GC.settings.targetFrameTime = 0;
        g_GC.previousLiveCount = -1;  // keeps the minimum below from following the allocation rate
        g_GC.markBudget = 1e12;
        g_GC.nextGeneration = 3;
        const auto start = std::chrono::steady_clock::now();
        GC_Collect(-1);
        const double nanoseconds =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(nanoseconds / 1e9);
        const double perObject = nanoseconds / double(std::max(1, g_GC.visited));
        fastest = marked ? std::min(fastest, perObject) : perObject;
        total += nanoseconds;
        marked += g_GC.visited;
        g_GC.settings.targetFrameTime = kBudgetMicroseconds;
        g_GC.markBudget = 0.0;
        GC_Collect(-1);
    }
    state.counters["marking_ns_per_object"] = marked ? total / double(marked) : 0.0;
    state.counters["fastest_ns_per_object"] = fastest;
    state.counters["marked_per_collection"] = double(marked) / double(state.iterations());
}
BENCHMARK(BM_CollectorMarkingOnly)->UseManualTime()->Iterations(Bench_Count(200));

}  // namespace

BENCHMARK_MAIN();
