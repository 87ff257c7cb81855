/*
 * Exercises the generational collector's bookkeeping: the write barrier with its remembered sets,
 * the owner stack, slot allocation, generation reset, and marking with its bitmap. Most cases run
 * on a fixture that makes objects, then set generations, stamps and slot ranges by hand to put the
 * collector in an exact state before one call. That state lives in globals shared by the barrier,
 * the slot tables and marking: g_GC holds the current stamp, the slot range being collected and
 * the work list. A marking case therefore calls BeginCollection first, and one that marks into the
 * bitmap also sizes it to the slot table. The slot allocation cases use a private table, though
 * its Add still obeys the range in g_GC.
 */
#include "runtime/ObjectTestSupport.h"

#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/WeakRef.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool Remembers(int32_t generation, TVObjectBase* object) {
    return GC_Generations()[generation].rememberedSet->Find(object) != nullptr;
}

using WriteBarrier = ObjectTest;

// A store from generation 4 to generation 0 leaves two kinds of record. The young object goes into
// the set of its own generation, 0, and the container goes into the set of each generation
// strictly between the two: 1, 2 and 3.
TEST_F(WriteBarrier, OldToYoungIsRememberedAcrossEveryGenerationBetween) {
    TVObjectBase* container = NewStruct();
    TVObjectBase* object = NewStruct();
    container->generation = 4;
    object->generation = 0;

    GC_WriteBarrier(container, object);
    EXPECT_TRUE(Remembers(0, object));
    EXPECT_TRUE(object->flags & OBJECT_FLAG_REMEMBERED);
    for (int32_t g : {1, 2, 3}) {
        EXPECT_TRUE(Remembers(g, container)) << g;
        EXPECT_FALSE(Remembers(g, object)) << g;
    }
    // The container is absent from both ends: its own generation's set and the set where the
    // object itself was recorded.
    EXPECT_FALSE(Remembers(4, container));
    EXPECT_FALSE(Remembers(0, container));
    EXPECT_EQ(g_GC.workList.count, 0);  // no collection is marking

    GC_ForgetObject(object);
    EXPECT_FALSE(Remembers(0, object));
}

// A reference to an older object needs no record, and a null on either side must return quietly
// without touching any set.
TEST_F(WriteBarrier, YoungToOldAndNullsRecordNothing) {
    TVObjectBase* container = NewStruct();
    TVObjectBase* object = NewStruct();
    object->generation = 3;
    GC_WriteBarrier(container, object);
    GC_WriteBarrier(nullptr, object);
    GC_WriteBarrier(container, nullptr);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        EXPECT_FALSE(Remembers(g, container));
        EXPECT_FALSE(Remembers(g, object));
    }
}

TEST_F(WriteBarrier, StoreIntoAScannedContainerQueuesTheObject) {
    TVObjectBase* scanned = NewStruct();
    TVObjectBase* unscanned = NewStruct();
    TVObjectBase* object = NewStruct();
    TVObjectBase* outside = NewStruct();
    const int32_t end = g_GCSlotTable.capacity;
    BeginCollection(0, 0, end);
    // Giving the container the current stamp makes it look already scanned. Marking will not look
    // at its members again, so an object stored into it now would stay unmarked unless the barrier
    // queues it.
    scanned->visitStamp = g_GC.stamp;

    GC_WriteBarrier(unscanned, object);  // marking will still reach it through the container
    EXPECT_FALSE(IsQueued(object));
    GC_WriteBarrier(scanned, object);
    EXPECT_TRUE(IsQueued(object));
    EXPECT_TRUE(object->flags & OBJECT_FLAG_QUEUED);

    // An object outside the range is not this collection's to mark.
    g_GC.rangeEnd = outside->gcSlot;
    // The range is half-open. With rangeEnd equal to the slot of outside, that slot is the first
    // one excluded.
    g_GC.rangeStart = 0;
    GC_WriteBarrier(scanned, outside);
    EXPECT_FALSE(IsQueued(outside));
}

// The container is in generation 2 while generation 1 is collected, so it is too old to be marked
// and the object cannot be reached through it. The barrier has to queue the object even though the
// container carries no current stamp, and it does so once.
TEST_F(WriteBarrier, YoungObjectInOldContainerIsQueuedDuringMarking) {
    TVObjectBase* container = NewStruct();
    TVObjectBase* object = NewStruct();
    container->generation = 2;
    BeginCollection(1, 0, g_GCSlotTable.capacity);
    GC_WriteBarrier(container, object);
    EXPECT_TRUE(Remembers(0, object));
    EXPECT_TRUE(Remembers(1, container));
    EXPECT_TRUE(IsQueued(object));
    EXPECT_EQ(g_GC.workList.count, 1);
}

// The addresses belong to no real object, so the stack may only store and return them. From a, b,
// a one pop leaves b on top with two entries. Popping five then stops at zero rather than driving
// the count to -3, and a pop on the empty stack changes nothing.
TEST(OwnerStack, PopsNeverGoBelowEmpty) {
    TVObjectBase* a = reinterpret_cast<TVObjectBase*>(0x100);
    TVObjectBase* b = reinterpret_cast<TVObjectBase*>(0x200);
    EXPECT_EQ(GC_GetTopContainer(), nullptr);
    GC_PushOwner(a);
    GC_PushOwner(b);
    GC_PushOwner(a);
    EXPECT_EQ(GC_GetTopContainer(), a);
    GC_PopOwners(1);
    EXPECT_EQ(GC_GetTopContainer(), b);
    GC_PopOwners(5);
    EXPECT_EQ(g_GCOwnerStack.count, 0);
    EXPECT_EQ(GC_GetTopContainer(), nullptr);
    GC_PopOwners(1);
    EXPECT_EQ(g_GCOwnerStack.count, 0);
}

// A slot table of its own, so that the cases can lay out exactly the slots they need.
class SlotTable : public ObjectTest {
protected:
    // Objects still holding a slot give it up before the base fixture takes over, because deleting
    // an object empties its slot in g_GCSlotTable and a number from this table would name a
    // different entry there. Release sets gcSlot to -1, so objects a case released itself are
    // skipped. The arrays are freed last since Release still uses them.
    void TearDown() override {
        for (TVObjectBase* object : entered_) {
            if (object->gcSlot >= 0) table_.Release(object);
        }
        MemoryManager_Free(table_.entries);
        MemoryManager_Free(table_.freeSlots);
        MemoryManager_Free(table_.occupied);
        ObjectTest::TearDown();
    }

    // The occupied bits name exactly the slots that hold an object, over the whole capacity.
    void ExpectOccupiedBitsMatchEntries() const {
        for (int32_t slot = 0; slot < table_.capacity; ++slot) {
            // Each word covers 32 slots: slot 70 is bit 6 of word 2.
            const bool occupied = (table_.occupied[slot >> 5] >> (slot & 31)) & 1u;
            ASSERT_EQ(occupied, table_.entries[slot] != nullptr) << "slot " << slot;
        }
    }

    // NewStruct has already registered the object in the global table, so it must leave that one
    // before it gets a slot here. Release resets gcSlot and Add only returns the new number, which
    // is why the assignment comes after both.
    TVObjectBase* Enter() {
        TVObjectBase* object = NewStruct();
        g_GCSlotTable.Release(object);
        object->gcSlot = table_.Add(object);
        entered_.push_back(object);
        return object;
    }

    GCSlotTable table_;
    // Everything ever entered, including objects released since, so that TearDown can find those
    // that still hold a slot.
    std::vector<TVObjectBase*> entered_;
};

TEST_F(SlotTable, HandsOutTheLowestSlotsFirstAndReusesReleasedOnes) {
    EXPECT_EQ(Enter()->gcSlot, 0);
    EXPECT_EQ(table_.capacity, 128);
    EXPECT_EQ(Enter()->gcSlot, 1);
    TVObjectBase* third = Enter();
    EXPECT_EQ(third->gcSlot, 2);
    table_.Release(third);
    EXPECT_EQ(third->gcSlot, -1);
    EXPECT_EQ(table_.entries[2], nullptr);
    EXPECT_EQ(table_.liveCount, 2);
    EXPECT_EQ(Enter()->gcSlot, 2);
    ExpectOccupiedBitsMatchEntries();
}

TEST_F(SlotTable, ObjectsMadeDuringACollectionGetSlotsOutsideItsRange) {
    std::vector<TVObjectBase*> objects;
    for (int i = 0; i < 6; ++i) objects.push_back(Enter());
    table_.Release(objects[2]);
    table_.Release(objects[4]);

    g_GC.rangeStart = 0;
    g_GC.rangeEnd = 6;
    // Slots 2 and 4 are free but lie inside the range 0 to 5, so both are refused and the object
    // lands beyond it.
    EXPECT_GE(Enter()->gcSlot, 6);

    // A range over the whole table makes it grow.
    g_GC.rangeEnd = table_.capacity;
    TVObjectBase* grown = Enter();
    EXPECT_GE(grown->gcSlot, 128);
    // No slot of the first 128 is allowed now, so the table grows to 384 and the new object sits
    // in the added part.
    EXPECT_EQ(table_.capacity, (128 + 128) * 3 / 2);
    ExpectOccupiedBitsMatchEntries();
    // Compaction moves an object down into a free slot.
    table_.Move(grown, 2);
    // The move has to clear the bit of the old slot as well as set the bit of slot 2.
    ExpectOccupiedBitsMatchEntries();
}

TEST_F(SlotTable, FindsAFreeSlotBelowTheHintThatTheStackDropped) {
    std::vector<TVObjectBase*> objects;
    for (int i = 0; i < 10; ++i) objects.push_back(Enter());
    table_.Release(objects[3]);
    // Slot 3 is popped but refused while it lies in a collection's range...
    g_GC.rangeStart = 3;
    g_GC.rangeEnd = 4;
    // Slots 0 to 9 were filled, so 10 is the next free one outside the range. Refusing slot 3
    // takes it off the stack while it is still free.
    EXPECT_EQ(Enter()->gcSlot, 10);
    // ...and later every other free slot lies in the range, so only the scan can find it.
    g_GC.rangeStart = 11;
    g_GC.rangeEnd = 128;
    EXPECT_EQ(Enter()->gcSlot, 3);
    // Finding slot 3 again must come before growing, so the capacity is unchanged.
    EXPECT_EQ(table_.capacity, 128);
}

// With the stack of free slots emptied, as compaction leaves it, free slots are found by the scan,
// which reads the occupied bits a word at a time: across whole occupied words, and not past the
// end of a span that stops inside a word.
TEST_F(SlotTable, TheScanFindsFreeSlotsAcrossAndWithinOccupiedWords) {
    std::vector<TVObjectBase*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(Enter());
    // Frees one slot, or none when released is negative, and reports which slot the next object
    // gets. The stack is cleared after the release, which would otherwise offer the freed slot
    // directly and bypass the scan. The hint is set last so that the scan starts from a known
    // place.
    const auto scanFrom = [&](int32_t released, int32_t hint) {
        if (released >= 0) table_.Release(objects[released]);
        table_.ClearFreeSlots();
        table_.lowestFreeHint = hint;
        TVObjectBase* object = Enter();
        if (released >= 0) objects[released] = object;
        return object->gcSlot;
    };
    // The 100 objects fill words 0 to 2 and four bits of word 3. Slot 64 is the first bit of word
    // 2, so the scan has to step over two full words; slot 31 is the last bit of word 0, and slot
    // 33 is reached from a hint inside word 1.
    EXPECT_EQ(scanFrom(64, 0), 64);
    EXPECT_EQ(scanFrom(31, 0), 31);
    EXPECT_EQ(scanFrom(33, 33), 33);
    // Slot 62 lies in the range, and the span below the range ends at 61, in the same word.
    g_GC.rangeStart = 61;
    g_GC.rangeEnd = 64;
    // Slots 0 to 60 are taken and 62 is refused, so the first free slot above the range is 100.
    EXPECT_EQ(scanFrom(62, 0), 100);
    g_GC.rangeStart = g_GC.rangeEnd = 0;
    // Nothing is released this time: slot 62 has been free since the previous step, and the now
    // empty range no longer hides it.
    EXPECT_EQ(scanFrom(-1, 40), 62);
    ExpectOccupiedBitsMatchEntries();
}

TEST_F(ObjectTest, RegistrationGivesTheAllocationGenerationAndWidensItsRange) {
    g_GC.allocationGeneration = GC_LOAD_GENERATION;
    TVObjectBase* object = NewStruct();
    EXPECT_EQ(object->generation, 4);
    EXPECT_EQ(object->creationStamp, g_GC.stamp);
    const GCGeneration& generation = GC_Generations()[4];
    EXPECT_LE(generation.lowestSlot, object->gcSlot);
    EXPECT_GE(generation.highestSlot, object->gcSlot);
    EXPECT_EQ(g_GCSlotTable.entries[object->gcSlot], object);

    Forget(object);
    // Read before the delete, since the object cannot be asked for its slot afterwards.
    const int32_t slot = object->gcSlot;
    delete object;
    EXPECT_EQ(g_GCSlotTable.entries[slot], nullptr);
}

TEST_F(ObjectTest, GenerationRootsAndRestart) {
    TVObjectBase* young = NewStruct();
    TVObjectBase* old = NewStruct();
    old->generation = 2;
    GCGeneration& generation = GC_Generations()[1];
    generation.AddRoot(young, false);  // not of this generation
    // Accepted with true although the object is in generation 2, not 1.
    generation.AddRoot(old, true);
    ASSERT_EQ(generation.rootCount, 1);
    EXPECT_EQ(generation.roots[0], old);
    generation.Remember(young);
    generation.lastFrameCollected = 7;
    generation.freeRatio = 2.0f;
    generation.traversalTime = 55;
    g_GC.nextGeneration = 3;
    g_GC.frameCounter = 9;

    // A restart empties the roots, the remembered set and the slot range and returns the schedule
    // to its start, but traversalTime keeps its value of 55.
    GC_ResetGenerations();
    EXPECT_EQ(g_GC.nextGeneration, 0);
    EXPECT_EQ(g_GC.frameCounter, 0);
    EXPECT_EQ(generation.index, 1);
    EXPECT_EQ(generation.rootCount, 0);
    EXPECT_EQ(generation.rememberedSet->count, 0);
    EXPECT_EQ(generation.rememberedSet->capacity, GCGeneration::kRememberedSetCapacity);
    EXPECT_EQ(generation.lowestSlot, GCGeneration::kEmptyLowest);
    EXPECT_EQ(generation.highestSlot, GCGeneration::kEmptyHighest);
    EXPECT_EQ(generation.lastFrameCollected, -1);
    EXPECT_EQ(generation.freeRatio, GCGeneration::kInitialFreeRatio);
    EXPECT_EQ(generation.traversalTime, 55);
}

// A large set grows into the table made ahead of it, however much of that table was prepared:
// every element is kept and nothing else appears. Keys are only compared, never read.
TEST(RememberedSetGrowth, KeepsExactlyItsElementsHoweverFarItsNextTableWasPrepared) {
    // Yields distinct, non-null, evenly spaced addresses: 64, 128, 192 and so on.
    const auto key = [](int32_t i) { return reinterpret_cast<TVObjectBase*>(uintptr_t(i + 1) * 64); };
    const struct {
        const char* name;
        int32_t preparations;
        bool throughMerge;  // grown as a merge grows it, else as an insert does
    } cases[] = {
        {"not prepared", 0, false},
        {"partly prepared", 1, false},
        {"fully prepared", 1000, false},
        {"partly prepared, merge", 1, true},
        {"fully prepared, merge", 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GCGeneration generation;
        GCGeneration::ObjectSet& set = *generation.rememberedSet;
        int32_t count = 0;
        // Fills the set until it is large enough to have its next table made ahead and more than
        // three quarters of its threshold is used. With a threshold of 100 the loop would stop at
        // 76 elements.
        while (set.capacity < GCGeneration::kReservedFromCapacity || set.count <= set.threshold * 3 / 4) {
            set.Insert(key(count), key(count));
            ++count;
        }
        const int32_t capacity = set.capacity;
        // Memory of the next table's size left dirty, which the heap is likely to hand out again.
        const size_t nextBytes = size_t(capacity) * 2 * sizeof(GCGeneration::ObjectSet::Element);
        void* dirty = MemoryManager_Alloc(nextBytes, __FILE__, __LINE__, false);
        // If growth took this memory to be zeroed, the leftover bytes would pass for elements and
        // the visited count below would exceed count.
        std::memset(dirty, 0xA5, nextBytes);
        MemoryManager_Free(dirty);
        for (int32_t i = 0; i < c.preparations; ++i) generation.PrepareGrowth(0);
        // The merge form asks for a size that need not be a doubling: a threshold of 99 gives 171.
        // Both forms must still end at exactly twice the old capacity, the size the prepared table
        // was made for.
        generation.GrowSet(c.throughMerge ? int32_t((set.threshold + 1) * 1.7) + 1 : capacity * 2);
        EXPECT_EQ(set.capacity, capacity * 2);
        int32_t visited = 0;
        set.ForEach([&](const GCGeneration::ObjectSet::Element&) { ++visited; });
        EXPECT_EQ(visited, count);
        EXPECT_EQ(set.count, count);
        int32_t found = 0;
        // Walking the set catches stray or duplicated elements; looking up each key catches lost
        // ones or ones placed where Find cannot reach them.
        for (int32_t i = 0; i < count; ++i) found += set.Find(key(i)) != nullptr;
        EXPECT_EQ(found, count);
    }
}

TEST_F(ObjectTest, ResetGlobalsForgetsTheGlobalObjectAndSharedPrototypes) {
    TVObjectBase* global = NewStruct();
    global->generation = GC_LOAD_GENERATION;
    GC_Generations()[GC_LOAD_GENERATION].Remember(global);
    g_GlobalObject = global;
    // Asking for the prototype makes sure there is one for the reset to drop.
    ASSERT_NE(Instance_SharedPrototype(), nullptr);
    GCObjectContainer* container = GC_GetGlobalContainer();

    GC_ResetGlobals();
    EXPECT_EQ(g_GlobalObject, nullptr);
    EXPECT_FALSE(Remembers(GC_LOAD_GENERATION, global));
    EXPECT_EQ(g_SharedPrototypes.instance, nullptr);
    EXPECT_NE(GC_GetGlobalContainer(), container);
}

using Marking = ObjectTest;

TEST_F(Marking, MarkQueuesWhatTheObjectReaches) {
    // Made first so that it outlives the member that holds a reference to it.
    RefDynamicArrayOfRValue* array = Make<RefDynamicArrayOfRValue>();
    TVObjectBase* object = NewStruct();
    TVObjectBase* base = NewStruct();
    TVObjectBase* member = NewStruct();
    TVObjectBase* old = NewStruct();
    TVObjectBase* accessor = NewStruct();
    CWeakRef* weak = Make<CWeakRef>();
    old->generation = 3;
    object->prototype = base;
    object->AddObject("child", member, 0);
    object->AddObject("old", old, 0);
    object->AddReal("number", 1, 0);
    object->AddString("name", "text", 0);
    // The array is written straight into the member below, so the reference that member holds has
    // to be counted by hand.
    array->AddRef();
    RValue* list = object->GetOrAddMemberByName("list");
    list->array = array;
    list->flags = 0;
    list->kind = VALUE_ARRAY;
    RValue* accessorMember = object->GetOrAddMemberByName("accessor");
    accessorMember->object = accessor;
    accessorMember->kind = VALUE_ACCESSOR;
    weak->SetTarget(object);
    // The link is made from both sides, because marking the object must also reach the weak
    // reference that points at it.
    object->AddWeakReferrer(weak);
    object->flags |= OBJECT_FLAG_DISPOSED;

    BeginCollection(1, 0, g_GCSlotTable.capacity);
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, true);
    const int32_t bits = g_GCSlotTable.capacity;
    const int32_t visitedBefore = g_GC.visited;
    // The first Mark sets the object's bit, counts it as visited, clears the disposed flag and
    // queues its prototype, object members, array, accessor and weak referrer. The number and the
    // string add nothing to the queue.
    ASSERT_TRUE(object->Mark(g_GC.bitmap.words, bits));
    EXPECT_TRUE(g_GC.bitmap.IsSet(object->gcSlot));
    EXPECT_EQ(g_GC.visited, visitedBefore + 1);
    EXPECT_FALSE(object->flags & OBJECT_FLAG_DISPOSED);
    EXPECT_TRUE(IsQueued(base));
    EXPECT_TRUE(IsQueued(member));
    EXPECT_TRUE(IsQueued(array));
    EXPECT_TRUE(IsQueued(accessor));
    EXPECT_TRUE(IsQueued(weak));
    EXPECT_FALSE(IsQueued(old));  // older than the collected generation
    EXPECT_FALSE(object->Mark(g_GC.bitmap.words, bits));  // once per collection

    // Too old unless the entry was forced.
    EXPECT_FALSE(old->Mark(g_GC.bitmap.words, bits));
    // The flag serves a single Mark: it lets this generation 3 object through a collection of
    // generation 1 and is cleared by that call.
    g_GC.forced = true;
    EXPECT_TRUE(old->Mark(g_GC.bitmap.words, bits));
    EXPECT_FALSE(g_GC.forced);

    // Taken after the forced mark, which may have queued entries of its own. An object that is
    // already queued or already visited must not be added again.
    const int32_t queued = g_GC.workList.count;
    TVObjectBase::QueueMark(member, false);  // already queued
    TVObjectBase::QueueMark(object, true);   // already visited
    EXPECT_EQ(g_GC.workList.count, queued);
    TVObjectBase::QueueMark(old, false);  // visited by the forced mark
    EXPECT_EQ(g_GC.workList.count, queued);
}

TEST_F(Marking, MarkChildrenStampsOnlyObjectsAndAccessors) {
    TVObjectBase* object = NewStruct();
    TVObjectBase* base = NewStruct();
    TVObjectBase* member = NewStruct();
    TVObjectBase* accessor = NewStruct();
    object->prototype = base;
    object->AddObject("child", member, 0);
    RValue* accessorMember = object->GetOrAddMemberByName("accessor");
    accessorMember->object = accessor;
    accessorMember->kind = VALUE_ACCESSOR;

    BeginCollection(0, 0, g_GCSlotTable.capacity);
    g_GC.bitmap.Resize(g_GCSlotTable.capacity, true);
    // Unlike Mark, this stamps the direct children and sets their bits at once instead of queueing
    // them, and it leaves the object itself unstamped.
    object->MarkChildren(g_GC.bitmap.words, g_GCSlotTable.capacity);
    for (TVObjectBase* reached : {base, member, accessor}) {
        EXPECT_EQ(reached->visitStamp, g_GC.stamp);
        EXPECT_TRUE(g_GC.bitmap.IsSet(reached->gcSlot));
    }
    EXPECT_NE(object->visitStamp, g_GC.stamp);
    EXPECT_EQ(g_GC.workList.count, 0);
}

TEST(MarkBitmap, ResumingClearsOnlyTheWordsThatGrowthAdded) {
    GCMarkBitmap bitmap;
    bitmap.Resize(40, true);
    // Sizes round up to whole 32-bit words: 40 slots need 2 words and 100 need 4.
    EXPECT_EQ(bitmap.wordCount, 2);
    bitmap.words[0] = 1;
    bitmap.words[1] = 2;
    // With false the words already in use keep their marks, and only words 2 and 3, which growth
    // added, are zeroed.
    bitmap.Resize(100, false);
    EXPECT_EQ(bitmap.wordCount, 4);
    EXPECT_EQ(bitmap.words[0], 1u);
    EXPECT_EQ(bitmap.words[1], 2u);
    EXPECT_EQ(bitmap.words[2], 0u);
    EXPECT_EQ(bitmap.words[3], 0u);
    // A new collection clears the words that hold its range's bits, boundary words whole.
    for (int32_t i = 0; i < 4; ++i) bitmap.words[i] = ~0u;
    // Slots 40 to 69 touch words 1 and 2. Both are cleared whole, including bits for slots 32 to
    // 39 and 70 to 95 outside the range.
    bitmap.ClearSlots(40, 70);
    EXPECT_EQ(bitmap.words[0], ~0u);
    EXPECT_EQ(bitmap.words[1], 0u);
    EXPECT_EQ(bitmap.words[2], 0u);
    EXPECT_EQ(bitmap.words[3], ~0u);
    // Four words hold slots 0 to 127, so this range lies wholly past the end and must write
    // nothing.
    bitmap.ClearSlots(200, 300);
    EXPECT_EQ(bitmap.words[3], ~0u);
    bitmap.Resize(100, true);
    EXPECT_EQ(bitmap.words[0], 0u);
    MemoryManager_Free(bitmap.words);
}

}  // namespace
