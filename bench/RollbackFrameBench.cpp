// The cost of a frame of 200 managed instances that move by their inputs and by random steps, as
// a single-player rollback game and as a two-player sync test (every frame saved, loaded and run
// again), each as a ratio to the same room's frame without rollback in the same run. Drawing runs
// the pre-draw event only, as in a logic-only run.
#include "core/collision/CollisionTree.h"
#include "core/frame/FrameLoop.h"
#include "core/objects/Event.h"
#include "functions/Random.h"
#include "network/RollbackState.h"
#include "network/rollback/ManagedFrame.h"
#include "network/rollback/RollbackGame.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/diagnostics/Console.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <vector>

namespace {

constexpr int32_t kInstances = 200;

// Each instance moves one to three pixels a step, right or left by the first player's first input
// bit.
void BenchStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bench_Step_0");
    auto* instance = static_cast<CInstance*>(self);
    const ByteBuffer& inputs = RollbackInput_SavedInputs();
    const bool right = inputs.size() > 0 && (inputs.data()[0] & 1);
    const float step = float(1 + Random_IntBelow(3));
    instance->x += right ? step : -step;
}

ScriptTableEntry s_scripts[] = {{"ovl_Object_obj_bench_Step_0", reinterpret_cast<CodeFunction>(BenchStep), nullptr}};

datafile::ObjectDef ManagedMover() {
    datafile::ObjectDef object;
    object.name = "obj_bench";
    object.managed = true;
    object.events = {{EVENT_STEP, 0, 0}};
    return object;
}

void ResetRollback() {
    Rollback_SetEventParam(nullptr);
    g_RollbackState = RollbackState{};
    Run_Rollback = RunnerRollbackState{};
    g_RollbackInput = RollbackInputState{};
    Run_SetStepHook(nullptr);
    Random_SetSeedLocked(false);
    CollisionExclusionMask &= ~INSTANCE_FLAG_MANAGED;
}

void PlainFrame() { Run_GameWork(); }

void RollbackFrame() {
    Rollback_StepHook(Run_GetStepContext());
    Run_HandleRoomChange();
}

// The frame of the game that the creation gives, timed and as a ratio to the plain frame.
void RunGame(benchmark::State& state, int32_t players, bool syncTest) {
    BenchRoom room(kInstances, {}, {ManagedMover()});
    Run_LogicOnly = 1;
    // The frame driver reports the missing player object once; the console stays quiet meanwhile.
    Console_SetStdoutEnabled(false);
    ResetRollback();
    // Still images: a plain frame between two managed ones then changes nothing but the positions,
    // which it puts back.
    for (CInstance* instance : room.instances) instance->imageSpeed = 0;
    if (!Rollback_CreateLocalGame(players, syncTest)) BenchRoom::Refuse("the game was not created");
    RollbackFrame();
    if (!g_RollbackState.gameRunning) BenchRoom::Refuse("the game did not start");
    for (auto _ : state) RollbackFrame();
    // The plain frame runs the room's game work without the hook, and then puts the positions and
    // the generator back, so that the sync test's next replay finds the state it saved.
    std::vector<float> xs(room.instances.size());
    auto plain = [&] {
        RandomState random;
        Random_SaveState(&random);
        for (size_t i = 0; i < xs.size(); ++i) xs[i] = room.instances[i]->x;
        Run_SetStepHook(nullptr);
        PlainFrame();
        for (size_t i = 0; i < xs.size(); ++i) room.instances[i]->x = xs[i];
        Random_RestoreState(&random);
    };
    auto managed = [] {
        Run_SetStepHook(Rollback_StepHook);
        RollbackFrame();
    };
    Bench_RatioCounter(state, "frame_ratio_to_plain", 200, managed, plain);
    state.counters["managed_frames"] = double(g_RollbackState.currentFrame);
    ResetRollback();
    Console_SetStdoutEnabled(true);
}

void BM_SinglePlayerFrame(benchmark::State& state) { RunGame(state, 1, false); }
void BM_SyncTestFrame(benchmark::State& state) { RunGame(state, 2, true); }
BENCHMARK(BM_SinglePlayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    static NameIdRecord* none[] = {nullptr};
    *table = CompiledCodeLinkTable{nullptr, 0, 1, 1, 1, none, none, s_scripts, &StackTrace_Head};
}

BENCHMARK_MAIN();
