#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/DSArray.h"
#include "data/structures/DSMapServices.h"
#include "data/DSTestSupport.h"
#include "data/structures/DsMutex.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectContainer.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace ds_test;

namespace {

class Handles : public DSTest {};

int32_t NewMap() { return DS_MapTable.Add(new CDS_Map()); }
int32_t NewList() { return DS_ListTable.Add(new CDS_List()); }

// Adds the handle to the holder as an element marked as a nested map or list.
void AddMarked(CDS_List* holder, int32_t handle, uint32_t mark) {
    RValue value = Real(handle);
    value.kind |= mark;
    holder->Add(&value);
}

TEST_F(Handles, LowestEmptySlotFirstAndGrowthBySixteen) {
    EXPECT_EQ(NewMap(), 0);
    EXPECT_EQ(NewMap(), 1);
    EXPECT_EQ(NewMap(), 2);
    DS_MapTable.Destroy(1);
    EXPECT_EQ(NewMap(), 1);
    EXPECT_EQ(NewMap(), 3);
    for (int i = 4; i < 16; ++i) NewMap();
    EXPECT_EQ(DS_MapTable.capacity, 16);
    EXPECT_EQ(NewMap(), 16);
    EXPECT_EQ(DS_MapTable.capacity, 32);
    EXPECT_EQ(NewList(), 0);  // every type counts its own handles

    int32_t highest = 0, slots = 0;
    EXPECT_EQ(DS_GetStackUsage(&highest, &slots), 0);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(slots, 0);
    for (int i = 0; i < 3; ++i) DS_StackTable.Add(new CDS_Stack());
    DS_StackTable.Destroy(2);
    EXPECT_EQ(DS_GetStackUsage(&highest, &slots), 2);
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(slots, 3);
}

TEST_F(Handles, ExistsChecksTypeAndHandle) {
    EXPECT_FALSE(DS_Exists(0, DS_TYPE_MAP));
    NewMap();
    EXPECT_TRUE(DS_Exists(0, DS_TYPE_MAP));
    EXPECT_FALSE(DS_Exists(0, DS_TYPE_LIST));
    EXPECT_FALSE(DS_Exists(0, 7));
    EXPECT_FALSE(DS_Exists(0, 0));
    EXPECT_FALSE(DS_Exists(-1, DS_TYPE_LIST));
}

TEST_F(Handles, ClearingAHolderDestroysWhatItsMarksName) {
    const int32_t map = NewMap();
    const int32_t first = NewList();
    const int32_t second = NewList();
    AddMarked(DS_ListTable.Get(first), map, DS_MARK_MAP);
    AddMarked(DS_ListTable.Get(second), map, DS_MARK_MAP);
    DS_ListTable.Get(first)->Clear();
    EXPECT_EQ(DS_MapTable.Get(map), nullptr);
    // The second holder finds the slot empty and passes over it, also once the slot is reused
    // by a map that is no longer its.
    DS_ListTable.Get(second)->Clear();
    EXPECT_EQ(DS_ListTable.Get(second)->Size(), 0);

    // Unmarked numbers are only numbers.
    const int32_t kept = NewMap();
    CDS_List plain;
    RValue number = Real(kept);
    plain.Add(&number);
    plain.Clear();
    EXPECT_NE(DS_MapTable.Get(kept), nullptr);
}

TEST_F(Handles, StructuresThatNameThemselvesOrEachOtherAreDestroyedOnce) {
    // A map holding itself, destroyed and cleared.
    const int32_t self = NewMap();
    CDS_Map* map = DS_MapTable.Get(self);
    RValue key = Real(0), mark = Real(self);
    mark.kind |= DS_MARK_MAP;
    map->Add(&key, &mark);
    map->Clear();
    EXPECT_EQ(DS_MapTable.Get(self), map);
    map->Add(&key, &mark);
    DS_DestroyMapByIndex(self);
    EXPECT_EQ(DS_MapTable.Get(self), nullptr);

    // A cycle: list A holds list B, which holds A. Clearing A destroys B and leaves A alone.
    const int32_t a = NewList();
    const int32_t b = NewList();
    AddMarked(DS_ListTable.Get(a), b, DS_MARK_LIST);
    AddMarked(DS_ListTable.Get(b), a, DS_MARK_LIST);
    DS_ListTable.Get(a)->Clear();
    EXPECT_EQ(DS_ListTable.Get(b), nullptr);
    ASSERT_NE(DS_ListTable.Get(a), nullptr);

    // The same cycle torn down whole, and a list holding itself.
    const int32_t c = NewList();
    AddMarked(DS_ListTable.Get(a), c, DS_MARK_LIST);
    AddMarked(DS_ListTable.Get(c), a, DS_MARK_LIST);
    AddMarked(DS_ListTable.Get(c), c, DS_MARK_LIST);
    DS_ListTable.Destroy(a);
    EXPECT_EQ(DS_ListTable.Get(a), nullptr);
    EXPECT_EQ(DS_ListTable.Get(c), nullptr);
}

TEST_F(Handles, DestroyAllEmptiesEveryTable) {
    const int32_t holder = NewMap();
    const int32_t nested = NewList();
    RValue key = Real(1), mark = Real(nested);
    mark.kind |= DS_MARK_LIST;
    DS_MapTable.Get(holder)->Add(&key, &mark);
    DS_GridTable.Add(new CDS_Grid(2, 2));
    DS_DestroyAll();
    int32_t highest = 0, slots = 0;
    EXPECT_EQ(DS_GetMapUsage(&highest, &slots) + DS_GetListUsage(&highest, &slots) + DS_GetGridUsage(&highest, &slots), 0);
}

TEST_F(Handles, MapsFromPairsOnAnotherThreadNeverShareAHandle) {
    constexpr int kEach = 200;
    std::vector<int32_t> fromThread;
    std::thread producer([&] {
        for (int i = 0; i < kEach; ++i) fromThread.push_back(DS_CreateMapFromPairs(1, "id", double(i), nullptr));
    });
    std::vector<int32_t> fromMain;
    for (int i = 0; i < kEach; ++i) {
        DsMutexLock lock;
        fromMain.push_back(DS_MapTable.Add(new CDS_Map()));
    }
    producer.join();
    std::set<int32_t> handles(fromThread.begin(), fromThread.end());
    handles.insert(fromMain.begin(), fromMain.end());
    EXPECT_EQ(handles.size(), size_t(2 * kEach));
    RValue id = Str("id");
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(IsReal(&DS_MapTable.Get(fromThread[size_t(i)])->Find(&id)->value, i));
    Value_Free(&id);
}

// The main thread stores into a map that has a proxy, which goes on the collector's owner stack for
// each store, inside a store of its own into another structure, for as long as another thread makes
// maps from pairs (as async results and response headers are made): the other thread's stores must
// leave that stack to the main thread.
TEST_F(Handles, MapsFromPairsOnAnotherThreadLeaveTheOwnerStackToTheMainThread) {
    CDS_List outer;
    outer.proxy.Ensure();
    CDS_Map stored;
    stored.proxy.Ensure();
    std::atomic<bool> producing = true;
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i) DS_CreateMapFromPairs(2, "id", double(i), nullptr, "status", 0.0, "done");
        producing = false;
    });
    GCOwnerScope scope(outer.proxy.Get());
    for (int i = 0; producing; ++i) {
        RValue key = Real(i % 64);
        stored.Set(&key, &key);
        if (g_GCOwnerStack.count != 1 || GC_GetTopContainer() != outer.proxy.Get()) {
            ADD_FAILURE() << "the owner stack changed under the main thread at store " << i;
            break;
        }
    }
    producer.join();
}

class Proxies : public DSTest {};

TEST_F(Proxies, CollectedValuesBringAProxyThatClearsLetGo) {
    CDS_List list;
    RValue text = Str("text"), number = Real(1);
    list.Add(&text);
    list.Add(&number);
    EXPECT_EQ(list.proxy.Get(), nullptr);

    RValue array;
    array.array = DS_NewArray(1);
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    list.Add(&array);
    DS_GCProxy* proxy = list.proxy.Get();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->objectKind, OBJECT_KIND_CONTAINER);
    EXPECT_EQ(proxy->structureType, DS_TYPE_LIST);
    EXPECT_NE(GC_GetGlobalContainer()->held.Find(proxy), nullptr);
    EXPECT_EQ(array.array->refCount, 2);

    list.Clear();
    EXPECT_EQ(list.proxy.Get(), nullptr);
    EXPECT_EQ(proxy->structureType, -1);
    EXPECT_EQ(GC_GetGlobalContainer()->held.Find(proxy), nullptr);
    EXPECT_EQ(array.array->refCount, 1);

    // Maps test the key as well, grids keep their proxy through a fill.
    CDS_Map map;
    map.Add(&array, &number);
    EXPECT_NE(map.proxy.Get(), nullptr);
    CDS_Grid grid(1, 1);
    grid.Clear(&array);
    grid.Clear(&number);
    EXPECT_NE(grid.proxy.Get(), nullptr);
    Value_Free(&text);
    Value_Free(&array);
}

TEST_F(Proxies, MarkingQueuesEveryHeldObject) {
    // More arrays than marking reads ahead, so that every one is queued whether or not it was
    // asked for early.
    constexpr int32_t kHeld = 40;
    std::vector<RValue> arrays(kHeld);
    for (RValue& array : arrays) {
        array.array = DS_NewArray(0);
        array.flags = 0;
        array.kind = VALUE_ARRAY;
    }
    CDS_Map map;
    CDS_List list;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    CDS_Grid grid(kHeld, 1);
    for (int32_t i = 0; i < kHeld; ++i) {
        const RValue number = Real(i);
        // Keys and values, values and priorities: each held object on either side.
        if (i % 2) map.Add(&arrays[size_t(i)], &number); else map.Add(&number, &arrays[size_t(i)]);
        list.Add(&arrays[size_t(i)]);
        stack.Push(&arrays[size_t(i)]);
        queue.Enqueue(&arrays[size_t(i)]);
        if (i % 2) priority.Add(&number, &arrays[size_t(i)]); else priority.Add(&arrays[size_t(i)], &number);
        DS_GridCellOp(grid.proxy, DS_GRID_SET, grid.Cell(i, 0), &arrays[size_t(i)]);
    }
    const struct {
        const char* name;
        DS_GCProxy* proxy;
    } structures[] = {
        {"map", map.proxy.Get()},     {"list", list.proxy.Get()},         {"stack", stack.proxy.Get()},
        {"queue", queue.proxy.Get()}, {"priority", priority.proxy.Get()}, {"grid", grid.proxy.Get()},
    };
    for (const auto& structure : structures) {
        SCOPED_TRACE(structure.name);
        ASSERT_NE(structure.proxy, nullptr);
        ++g_GC.stamp;
        g_GC.inProgress = true;
        g_GC.collectedGeneration = GC_GENERATION_COUNT - 1;
        std::vector<uint32_t> bitmap(64, 0);
        EXPECT_TRUE(structure.proxy->Mark(bitmap.data(), 64 * 32));
        GC_FlushQueueAhead();
        std::set<const TVObjectBase*> queued;
        for (int32_t i = 0; i < g_GC.workList.count; ++i) queued.insert(g_GC.workList.entries[i].object);
        for (const RValue& array : arrays) EXPECT_TRUE(queued.count(array.array));
        EXPECT_FALSE(structure.proxy->Mark(bitmap.data(), 64 * 32));  // once per collection

        for (int32_t i = 0; i < g_GC.workList.count; ++i) g_GC.workList.entries[i].object->flags &= ~OBJECT_FLAG_QUEUED;
        g_GC.workList.count = 0;
        g_GC.inProgress = false;
        g_GC.collectedGeneration = GC_NO_GENERATION;
    }
    for (RValue& array : arrays) Value_Free(&array);
}

}  // namespace
