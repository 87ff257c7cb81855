// The draw event's walk over the layers of a room of 5,000 instances whose object has a Draw
// handler, against calling the same compiled handler on the same instances in a plain loop,
// measured in the same run. The ratio is what the walk adds per instance: the layer prologue and
// epilogue, the element kinds, the visibility and handler checks and the event dispatch.
#include "core/datafile/CompiledGame.h"
#include "core/datafile/GameData.h"
#include "graphics/cameras/ViewSetup.h"
#include "layers/rendering/LayerRendering.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/instances/Instance.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kInstances = 5000;

__attribute__((noinline)) void DrawHandler(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bench_Draw_0");
    static_cast<CInstance*>(self)->x += 1.0f;
}

ScriptTableEntry s_scriptTable[] = {{"ovl_Object_obj_bench_Draw_0", reinterpret_cast<CodeFunction>(DrawHandler), nullptr}};
NameIdRecord* s_none[] = {nullptr};
CompiledCodeLinkTable s_linkTable = {nullptr, 0, 1, 1, 1, s_none, s_none, s_scriptTable, &StackTrace_Head};

// A newer-format game, whose instances sit on layers, of one object with a Draw handler.
int32_t LayeredGame(int32_t count) {
    Code_LinkTable = &s_linkTable;
    g_GameData.version2 = true;
    return count;
}

datafile::ObjectDef DrawingObject() {
    datafile::ObjectDef object;
    object.name = "obj_bench";
    object.events = {{8, 0, 0}};
    return object;
}

struct LayeredRoom : BenchRoom {
    LayeredRoom() : BenchRoom(LayeredGame(kInstances), {}, {DrawingObject()}) {
        g_VisibleBounds = {0, 0, 640, 480};
    }
};

void BM_PlainDrawHandlerLoop(benchmark::State& state) {
    LayeredRoom room;
    for (auto _ : state) {
        for (CInstance* instance : room.instances) DrawHandler(instance, instance);
    }
}
BENCHMARK(BM_PlainDrawHandlerLoop);

void BM_LayerWalk(benchmark::State& state) {
    LayeredRoom room;
    const float before = room.instances.front()->x;
    int64_t frames = 0;
    for (auto _ : state) {
        Draw_Layers();
        ++frames;
    }
    if (room.instances.front()->x != before + float(frames)) state.SkipWithError("a handler did not run once a walk");
}
BENCHMARK(BM_LayerWalk);

}  // namespace

// The benchmark is the compiled game this program is linked with.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) { *table = s_linkTable; }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({{"layer walk of 5,000 instances / plain handler loop", "BM_LayerWalk",
                                   "BM_PlainDrawHandlerLoop"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
