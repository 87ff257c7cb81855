// Room layers and their elements: ids, list orders, finding, linking, deleting and destroying,
// runtime data and the pools.
#include "LayerWorld.h"

#include "layers/LayerRuntime.h"
#include "layers/Tilemap.h"
#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

namespace {

using datafile::RoomLayerDef;

// Checks the bookkeeping beneath rooms with layers: how ids are issued, where layers and elements
// are linked, and what is released when they go. The tests build layers in a bare CRoom or in the
// running room, add elements taken from the pools, and compare the lists, the lookups and the
// return values. Ids come from counters shared by all rooms, so results depend on the order of
// creation. Elements also carry runtime data, such as a sequence instance or a tilemap's cells,
// which is made and released separately from the list entry.
constexpr int32_t kDestroyEvent = 1;

using LayerIds = LayerWorld;

TEST_F(LayerIds, NewLayersFollowTheHighestIdOfTheDataAndOfEarlierLayers) {
    Layer_LastLayerID = 0;
    Layer_HighestDataLayerID = 12;
    CRoom room;
    // A new id is one more than the larger of the last id issued and the highest id in the data:
    // 12 and 0 give 13, and the next layer follows the issued 13 with 14.
    EXPECT_EQ(Layer_CreateNamed(&room, 0, "a")->id, 13);
    EXPECT_EQ(Layer_CreateDynamic(&room, 0)->id, 14);
    // Reading a room whose data has a layer with id 20 raises the data's highest id.
    Enter({LayerDef("Data", 20, RoomLayerDef::NONE, 0)});
    EXPECT_EQ(Layer_HighestDataLayerID, 20);
    EXPECT_EQ(Layer_CreateNamed(Run_Room, 0, "b")->id, 21);
    // A later data layer below the ids issued leaves the counter where it is.
    Layer_HighestDataLayerID = 5;
    // The last issued id, 21, now exceeds the data's 5, so the next is 22 and no id is used twice.
    EXPECT_EQ(Layer_CreateNamed(Run_Room, 0, "c")->id, 22);
}

TEST_F(LayerIds, LayersOfEqualDepthLieOldestFirstAndNamesMatchIgnoringCase) {
    CRoom room;
    CLayer* first = Layer_CreateNamed(&room, 100, "Walls");
    Layer_CreateNamed(&room, 150, "back");
    CLayer* second = Layer_CreateNamed(&room, 100, "WALLS");
    CLayer* front = Layer_CreateNamed(&room, 50, "walls");
    CLayer* third = Layer_CreateDynamic(&room, 100);
    // The smallest depth is at the head, and a name search starting there meets the front layer
    // first.
    EXPECT_EQ(Depths(&room), (std::vector<int32_t>{50, 100, 100, 100, 150}));
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(Layer_FindByName(&room, "wAlLs"), front) << "the smaller depth wins";
    // Taking a layer out by hand needs all three steps: the list, the id map, then the pool. The
    // free comes last because the id is still read from the layer.
    room.layers.Remove(front);
    room.layerIdMap.Delete(front->id);
    LayerPool_Free(front);
    EXPECT_EQ(Layer_FindByName(&room, "walls"), first) << "at equal depth the older wins";
    EXPECT_EQ(Layer_FindByName(&room, "wall"), nullptr);
    // A dynamic layer is found by its id like a named one.
    EXPECT_EQ(Layer_FindByID(&room, third->id), third);
}

// A non-instance element goes after the leading active instances; deactivated ones stay behind.
TEST_F(LayerIds, ElementsLinkAfterTheLeadingActiveInstances) {
    Enter();
    struct Case {
        const char* name;
        std::vector<bool> deactivated;  // instance elements in list order
        const char* expected;
    } cases[] = {
        {"active, active, deactivated", {false, false, true}, "i i s i"},
        {"deactivated first", {true}, "s i"},
        {"empty", {}, "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer* layer = Layer_CreateNamed(Run_Room, 10, c.name);
        // Active instances go in at the head, so the wanted order is built from its end. For
        // active, active, deactivated, the deactivated one is added first and the two active ones
        // land before it.
        for (auto it = c.deactivated.rbegin(); it != c.deactivated.rend(); ++it) {
            CInstance* instance = Run_Room->AddInstance(0, 0, 0);
            // AddInstance has already given the instance a layer, which it must leave before
            // joining this one.
            Layer_RemoveInstance(Run_Room, instance);
            // The flag is set before the element is linked, so the layer already holds a
            // deactivated instance when the sprite arrives.
            if (*it) instance->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
            Layer_AddInstanceToLayer(Run_Room, layer, instance);
        }
        CLayerElement* sprite = LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE);
        // A successful add returns the element's id; a refused one returns -1.
        ASSERT_GE(Layer_AddElement(Run_Room, layer, sprite, false), 0);
        std::string kinds;
        for (const CLayerElement* e = layer->elements.head; e; e = e->next) {
            if (!kinds.empty()) kinds += ' ';
            kinds += e->kind == LAYER_ELEMENT_INSTANCE ? 'i' : 's';
        }
        EXPECT_EQ(kinds, c.expected);
        // The lookup takes just an element id and reports the owning layer through this pointer.
        CLayer* found = nullptr;
        EXPECT_EQ(Layer_GetElement(Run_Room, sprite->id, &found), sprite);
        EXPECT_EQ(found, layer);
    }
}

TEST_F(LayerIds, DeletingTheLastElementDestroysADynamicLayerButKeepsANamedOne) {
    Enter();
    const int32_t onDynamic =
        Layer_AddElementAtDepth(Run_Room, 40, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), false, true);
    CLayer* dynamicLayer = nullptr;
    ASSERT_NE(Layer_GetElement(Run_Room, onDynamic, &dynamicLayer), nullptr);
    ASSERT_TRUE(dynamicLayer->dynamic);
    // The id is saved now because the layer pointer must not be used once the layer is destroyed.
    const int32_t dynamicId = dynamicLayer->id;
    // This layer has the same depth as the dynamic one, so the different outcomes come from the
    // kind of layer, not from its depth.
    CLayer* named = Layer_CreateNamed(Run_Room, 40, "kept");
    const int32_t onNamed = Layer_AddElement(Run_Room, named, LayerElementPool_Alloc(LAYER_ELEMENT_TILE), false);

    Layer_DeleteElement(Run_Room, onDynamic, true, false);
    Layer_DeleteElement(Run_Room, onNamed, true, false);
    EXPECT_EQ(Layer_FindByID(Run_Room, dynamicId), nullptr);
    EXPECT_EQ(Layer_FindByID(Run_Room, named->id), named);
    EXPECT_EQ(named->elements.count, 0);
    EXPECT_EQ(Layer_GetElement(Run_Room, onNamed), nullptr) << "the cache let the element go";
    // With no layer at that depth and no dynamic layer allowed, nothing is added.
    CLayerElement* stray = LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Layer_AddElementAtDepth(Run_Room, 77, stray, false, false), -1);
    // A refused element still belongs to the caller, which has to return it to the pool.
    LayerElementPool_Free(stray);
}

TEST_F(LayerIds, DestroyingALayerDestroysItsInstancesWithTheirDestroyEvent) {
    Enter({}, {{kDestroyEvent, 0, 3}});
    CLayer* layer = Layer_CreateNamed(Run_Room, 0, "doomed");
    CInstance* instances[2];
    for (CInstance*& instance : instances) {
        instance = Run_Room->AddInstance(0, 0, 0);
        Layer_RemoveInstance(Run_Room, instance);
        Layer_AddInstanceToLayer(Run_Room, layer, instance);
    }
    // The Destroy event destroying the layer again is ignored.
    const int32_t layerId = layer->id;
    // The handler captures the id by value and looks the layer up again, so it holds no pointer to
    // a layer that is being destroyed.
    actions[3] = [layerId](TVObjectBase*) { Layer_Destroy(Run_Room, layerId); };
    // Whatever ran while the room was set up is dropped, so the codes below come from the
    // destruction.
    calls.clear();
    Layer_Destroy(Run_Room, layerId);
    EXPECT_EQ(Codes(), (std::vector<int>{3, 3}));
    // The instances can still be read here: destruction flags them and cuts their tie to the
    // layer, which leaves -1 as the layer id.
    for (CInstance* instance : instances) {
        EXPECT_TRUE(instance->instanceFlags & INSTANCE_FLAG_DESTROYED);
        EXPECT_FALSE(instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT);
        EXPECT_EQ(instance->layer, -1);
    }
    EXPECT_EQ(Layer_FindByID(Run_Room, layerId), nullptr);
}

// The manager's entries are plain function pointers, whose lambdas cannot capture, so the fake
// keeps its state in these file-level variables.
int32_t s_madeSequenceInstances = 0;
std::vector<int32_t> s_destroyedSequenceInstances;
// The first entry makes an instance and numbers them from 500; the second records which instance
// was destroyed. The fake ignores the sequence index, so 9999 works with it.
const LayerSequenceManager kFakeSequences = {
    [](int32_t, float, float) { return 500 + s_madeSequenceInstances++; },
    [](int32_t id) { s_destroyedSequenceInstances.push_back(id); },
};

TEST_F(LayerIds, SequenceElementsAttachThroughTheSequenceManager) {
    Enter();
    CLayer* layer = Layer_CreateNamed(Run_Room, 0, "seq");
    auto* element = Layer_AllocSequenceElement();
    element->sequence = 9999;  // no such sequence
    ::testing::internal::CaptureStdout();
    Layer_AddElement(Run_Room, layer, element, true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Couldn't create new sequence instance for layer element\n");
    EXPECT_FALSE(element->runtimeAttached);
    // The failed attachment must leave no trace in the room's list, although the element itself
    // stays on the layer.
    EXPECT_TRUE(Run_Room->sequenceElements.empty());

    Layer_SetSequenceManager(&kFakeSequences);
    s_madeSequenceInstances = 0;
    s_destroyedSequenceInstances.clear();
    // Attaching again works on the element already linked, without adding it a second time.
    Layer_AttachElementRuntime(Run_Room, layer, element);
    EXPECT_TRUE(element->runtimeAttached);
    EXPECT_EQ(element->instance, 500);
    // The room lists the element's id, not the sequence instance's 500.
    EXPECT_EQ(Run_Room->sequenceElements, std::vector<int32_t>{element->id});
    Layer_DeleteElement(Run_Room, element->id, false, false);
    EXPECT_TRUE(Run_Room->sequenceElements.empty());
    // Deleting the element passes the instance id back to the manager, so the instance does not
    // outlive its element.
    EXPECT_EQ(s_destroyedSequenceInstances, std::vector<int32_t>{500});
    // The manager is a global setting; leaving the fake in place would carry it into later tests.
    Layer_SetSequenceManager(nullptr);
}

// Layers and elements come from free lists: a room's worth of them coming and going again and
// again asks the memory manager for nothing once the lists have grown.
TEST_F(LayerIds, ElementsOfEveryKindComeFromPoolsThatStopAllocating) {
    CRoom room;
    CLayer* layer = Layer_CreateNamed(&room, 0, "pool");
    std::vector<int32_t> ids;
    auto cycle = [&] {
        for (int32_t kind = 1; kind <= LAYER_ELEMENT_KIND_COUNT; ++kind) {
            if (kind == LAYER_ELEMENT_INSTANCE) continue;  // instance elements need no instance to pool
            ids.clear();
            // All 10000 elements are alive together before the first is deleted, which forces the
            // pool to grow to that size. Deleting them one by one would reuse a single element.
            for (int i = 0; i < 10000; ++i) ids.push_back(Layer_AddElement(&room, layer, LayerElementPool_Alloc(kind), false));
            for (int32_t id : ids) Layer_DeleteElement(&room, id, false, false);
        }
        for (int i = 0; i < 10000; ++i) {
            auto* element = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
            // The ids are distinct and made up, since linking an element needs just the number
            // here.
            element->instanceId = 1000000 + i;
            ids.push_back(Layer_AddElement(&room, layer, element, false));
        }
        while (layer->elements.head) Layer_ReleaseElement(&room, layer, layer->elements.head, false);
        ids.clear();
    };
    // The first round grows the free lists, and the counters are taken after it. The second round
    // needs the same amounts and must be served from the lists, so blocks and bytes stay equal.
    cycle();
    const MemoryManagerCounters warm = MemoryManager_GetCounters();
    cycle();
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    EXPECT_EQ(after.heapBlocks, warm.heapBlocks);
    EXPECT_EQ(after.heapBytes, warm.heapBytes);
}

TEST_F(LayerIds, ResizingATilemapKeepsTheCellsBothSizesShare) {
    CLayerTilemapElement map;
    ASSERT_TRUE(Layer_ResizeTilemap(&map, 4, 3));
    // Cells lie row by row, so the 4 by 3 map holds 1 to 4, 5 to 8 and 9 to 12.
    for (uint32_t i = 0; i < 12; ++i) map.cells[i] = i + 1;
    ASSERT_TRUE(Layer_ResizeTilemap(&map, 2, 5));
    // Narrowing to two columns keeps the first two cells of the old rows: 1 2, 5 6 and 9 10. The
    // two added rows are zero. Copying the block as it lies would give 1 2 3 4 instead.
    EXPECT_EQ(std::vector<uint32_t>(map.cells, map.cells + 10), (std::vector<uint32_t>{1, 2, 5, 6, 9, 10, 0, 0, 0, 0}));
    // Sizes below one are raised to one, so the map keeps its top left cell and is never left
    // without cells.
    ASSERT_TRUE(Layer_ResizeTilemap(&map, 0, 0));
    EXPECT_EQ(map.width, 1);
    EXPECT_EQ(map.height, 1);
    EXPECT_EQ(map.cells[0], 1u);
    // The product is 10,000,000,000 cells, while 32 bits count to 4,294,967,295.
    EXPECT_FALSE(Layer_ResizeTilemap(&map, 100000, 100000)) << "a cell block past 32-bit counts is refused";
    // A refused resize leaves the old size and cells in place.
    EXPECT_EQ(map.width, 1);
    // The map is a local that never joined a layer, so the test releases the cell block itself.
    MemoryManager_Free(map.cells);
}

}  // namespace
