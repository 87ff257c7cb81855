// One frame of game work over a room of 1,000 or 10,000 instances whose object has a Step handler,
// without drawing or pacing, against calling the same compiled handler on the same instances in a
// plain loop, measured in the same run. The ratio is the frame's cost per instance over the bare
// handler call's: what dispatch, the passes and the deferred points add. The image advance, alarm
// and boundary passes are then timed alone over such a room, as ratios to the plain Step pass.
#include "core/datafile/CompiledGame.h"
#include "core/objects/EventLists.h"
#include "core/frame/FrameLoop.h"
#include "core/instances/InstanceSprite.h"
#include "core/objects/EventPasses.h"
#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "datafile/GameChunks.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

__attribute__((noinline)) void StepHandler(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bench_Step_0");
    static_cast<CInstance*>(self)->x += 1.0f;
}

ScriptTableEntry s_scriptTable[] = {{"ovl_Object_obj_bench_Step_0", reinterpret_cast<CodeFunction>(StepHandler), nullptr}};
NameIdRecord* s_none[] = {nullptr};
CompiledCodeLinkTable s_linkTable = {nullptr, 0, 1, 1, 1, s_none, s_none, s_scriptTable, &StackTrace_Head};

// Points the code at this file's handler; the count passes through, for the room's constructor.
int32_t WithBenchHandlers(int32_t count) {
    Code_LinkTable = &s_linkTable;
    return count;
}

datafile::ObjectDef BenchObject(std::vector<datafile::EventDef> events) {
    datafile::ObjectDef object;
    object.name = "obj_bench";
    object.events = std::move(events);
    return object;
}

// A game of one object with a Step handler and one room holding the instances, started in-process,
// with draw events off.
struct SteppedRoom : BenchRoom {
    explicit SteppedRoom(int32_t count, std::vector<datafile::EventDef> events = {{3, 0, 0}})
        : BenchRoom(WithBenchHandlers(count), {}, {BenchObject(std::move(events))}) {
        g_GameState.drawEventsEnabled = false;
    }
};

void PlainLoop(const std::vector<CInstance*>& instances) {
    for (CInstance* instance : instances) StepHandler(instance, instance);
}

void BM_FrameOfSteppedInstances(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    SteppedRoom room(count);
    if (int32_t(room.instances.size()) != count) state.SkipWithError("the room did not get its instances");
    for (auto _ : state) Run_GameWork();

    const float before = room.instances.front()->x;
    const int64_t runs = count >= 10000 ? 200 : 2000;
    const double plain = Bench_NanosecondsPerRun(runs, [&] { PlainLoop(room.instances); }) / count;
    const double frame = Bench_NanosecondsPerRun(runs, [] { Run_GameWork(); }) / count;
    if (room.instances.front()->x != before + float(2 * runs)) state.SkipWithError("a handler did not run once a frame");
    state.counters["ns_per_instance_plain"] = plain;
    state.counters["ns_per_instance_frame"] = frame;
    state.counters["overhead_ns_per_instance"] = frame - plain;
    state.counters["ratio_to_plain_loop"] = frame / plain;
}
BENCHMARK(BM_FrameOfSteppedInstances)->Arg(1000)->Arg(10000);

// The passes of the step over the same room, whose object also handles alarm 0, Outside Room and
// Intersect Boundary. No handler but Step fires: alarm 0 counts down from far away and every
// instance stays inside the room, so each pass costs its walk and its tests.
enum class StepPassKind { Step, ImageAdvance, Alarm, Boundary };

void BM_StepPassOf(benchmark::State& state, StepPassKind kind) {
    const int32_t count = int32_t(state.range(0));
    SteppedRoom room(count, {{3, 0, 0}, {2, 0, 0}, {7, 0, 0}, {7, 1, 0}});
    for (CInstance* instance : room.instances) {
        instance->SetPosition(10, 10);
        instance->alarm[0] = 1 << 30;
    }
    for (auto _ : state) {
        switch (kind) {
        case StepPassKind::Step:
            Run_StepEvents(STEP_NORMAL);
            break;
        case StepPassKind::ImageAdvance:
            Run_Room->ForEachActive<1>([](CInstance* instance) { instance->AdvanceImage(); });
            break;
        case StepPassKind::Alarm:
            Run_AlarmEvents();
            break;
        case StepPassKind::Boundary:
            Run_BoundaryEvents();
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_StepPassOf, step, StepPassKind::Step)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_StepPassOf, image, StepPassKind::ImageAdvance)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_StepPassOf, alarm, StepPassKind::Alarm)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_StepPassOf, boundary, StepPassKind::Boundary)->Arg(1000)->Arg(10000);

}  // namespace

// The benchmark is the compiled game this program is linked with.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) { *table = s_linkTable; }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Bench_Comparison> comparisons;
    for (const char* count : {"1000", "10000"}) {
        for (const char* pass : {"image", "alarm", "boundary"}) {
            comparisons.push_back({std::string(pass) + " pass / step pass, " + count + " instances",
                                   std::string("BM_StepPassOf/") + pass + "/" + count,
                                   std::string("BM_StepPassOf/step/") + count});
        }
    }
    Bench_RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
