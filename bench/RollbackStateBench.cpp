// Saving and restoring a rollback state of 1,000 managed instances with 20 members each (numbers,
// strings, a shared struct and an array), each against a memcpy of the same bytes in the same
// run: the save is the writer and the frame checksum, the restore a load with the id list.
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "network/rollback/FrameChecksum.h"
#include "network/rollback/RollbackDeserializer.h"
#include "network/rollback/RollbackSerializer.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kInstances = 1000;

// The room's instances, managed, each with 14 numbers, 4 strings, the shared struct and an array.
void FillMembers(BenchRoom& room) {
    RValue shared;
    Value_InitUnset(&shared);
    Struct_Create(&shared);
    shared.object->AddReal("weight", 2.5, 0);
    for (CInstance* instance : room.instances) {
        instance->instanceFlags |= INSTANCE_FLAG_MANAGED;
        for (int i = 0; i < 14; ++i) instance->AddReal(("n" + std::to_string(i)).c_str(), i * 1.5, 0);
        for (int i = 0; i < 4; ++i) instance->AddString(("s" + std::to_string(i)).c_str(), "label text", 0);
        instance->AddObject("shared", shared.object, 0);
        RefDynamicArrayOfRValue* items = Array_Create();
        items->Resize(4);
        RValue array;
        Value_InitArray(&array, items);
        instance->AddValue("list", &array, 0);
        Value_Destroy(&array);
    }
}

void BM_SaveAndRestore1000Instances(benchmark::State& state) {
    BenchRoom room(kInstances);
    FillMembers(room);
    int32_t* ids = nullptr;
    int32_t idsLength = 0;
    auto buffer = std::make_unique<IBuffer>(1 << 20, buffer_grow, 1);
    auto save = [&] {
        delete[] ids;
        buffer->position = 0;
        Rollback_SaveInstances(buffer.get(), ids, idsLength);
        benchmark::DoNotOptimize(Rollback_FrameChecksum(buffer->data, buffer->position));
    };
    save();
    const int32_t bytes = buffer->position;
    std::vector<uint8_t> copy(size_t(bytes), 0);
    auto restore = [&] {
        buffer->position = 0;
        Rollback_LoadInstances(buffer.get(), ids, idsLength);
    };
    auto memcpyBaseline = [&] {
        std::memcpy(copy.data(), buffer->data, size_t(bytes));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        save();
        restore();
    }
    Bench_RatioCounter(state, "save_ratio_to_memcpy", 20, save, memcpyBaseline);
    Bench_RatioCounter(state, "restore_ratio_to_memcpy", 20, restore, memcpyBaseline);
    state.counters["state_bytes"] = bytes;
    delete[] ids;
}
BENCHMARK(BM_SaveAndRestore1000Instances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
