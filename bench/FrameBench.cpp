// One frame of game work over a room of 1,000 or 10,000 instances whose object has a Step handler,
// without drawing or pacing, against calling the same compiled handler on the same instances in a
// plain loop, measured in the same run. The ratio is the frame's cost per instance over the bare
// handler call's: what dispatch, the passes and the deferred points add.
#include "core/datafile/CompiledGame.h"
#include "core/objects/EventLists.h"
#include "core/frame/FrameLoop.h"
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

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

__attribute__((noinline)) void StepHandler(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bench_Step_0");
    static_cast<CInstance*>(self)->x += 1.0f;
}

ScriptTableEntry s_scriptTable[] = {{"ovl_Object_obj_bench_Step_0", reinterpret_cast<CodeFunction>(StepHandler), nullptr}};
NameIdRecord* s_none[] = {nullptr};
CompiledCodeLinkTable s_linkTable = {nullptr, 0, 1, 1, 1, s_none, s_none, s_scriptTable, &StackTrace_Head};

// A game of one object with a Step handler and one room holding the instances, started in-process.
struct SteppedRoom {
    std::vector<uint8_t> bytes;
    std::vector<CInstance*> instances;

    explicit SteppedRoom(int32_t count) {
        Code_LinkTable = &s_linkTable;
        Object_InitTable();
        Room_Init();
        NewRoom = NEW_ROOM_NONE;

        datafile::GeneralHeader header;
        header.lastInstanceId = 100000 + count;
        header.roomOrder = {0};
        datafile::ObjectDef object;
        object.name = "obj_bench";
        object.events = {{3, 0, 0}};
        datafile::RoomDef room;
        room.name = "rm_bench";
        for (int32_t i = 0; i < count; ++i) {
            datafile::RoomInstanceDef instance;
            instance.id = 100001 + i;
            room.instances.push_back(instance);
        }
        datafile::DataFileWriter writer;
        datafile::WriteGeneralHeader(writer, header);
        writer.PlaceStrings();
        datafile::WriteObjects(writer, {object}, header.formatVersion);
        datafile::WriteRooms(writer, {room});
        bytes = writer.Build();
        GameDataView file(bytes.data(), uint32_t(bytes.size()));
        uint64_t at = 8;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("GEN8")) GameData_ReadGeneral(chunk);
            if (chunk.tag == ChunkTag("OBJT")) Object_Load(chunk);
            if (chunk.tag == ChunkTag("ROOM")) Room_LoadChunk(chunk);
        }
        // The room's instances stay alive through the global object, as in a loaded game.
        if (!g_GlobalObject) GameData_CreateGlobalObject();
        Object_BuildEventLists();
        Run_RoomStart(0, true);
        g_GameState.drawEventsEnabled = false;
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            instances.push_back(instance);
    }

    ~SteppedRoom() {
        Run_FreeRunningRooms();
        // The instances of this room are garbage now: a collection of every generation frees
        // them, so that the next room's collections do not mark them again.
        GC_Collect(GC_GENERATION_COUNT - 1);
        Object_FreeEventLists();
        Object_FreeAll();
        Room_FreeAll();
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

}  // namespace

// The benchmark is the compiled game this program is linked with.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) { *table = s_linkTable; }

BENCHMARK_MAIN();
