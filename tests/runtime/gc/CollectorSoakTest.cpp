#include "runtime/CollectorTestSupport.h"

#include "runtime/code/VariableNames.h"
#include "runtime/threads/Timing.h"

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Which objects a dispose method ran for, by id, and the collection it ran in.
std::vector<std::pair<int, int32_t>>& Disposals() {
    static std::vector<std::pair<int, int32_t>> disposals;
    return disposals;
}

int IdOf(const TVObjectBase* object) {
    const int32_t id = Variable_Find("id");
    const RValue* member = id < 0 ? nullptr : object->FindMember(id);
    return member && Value_Kind(member) == VALUE_REAL ? int(member->real) : -1;
}

void RecordDisposal(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    Disposals().emplace_back(IdOf(self), g_GC.frameCounter);
}

struct SoakResult {
    std::set<int> survivors;  // ids of the structs alive after the final collections
    int32_t maxLive = 0;
    int32_t liveAtEnd = 0;
    int32_t madePerFrame = 0;
    int disposingObjects = 0;
};

// Many frames of a game's heap, one collector step per frame: a world of entities, each with an
// array and a text, of which some are replaced every frame; garbage every frame, some in cycles,
// some pointing at live objects; weak references to live and to dead objects; now and then an
// object with a dispose method that nothing holds. Every step is checked to free nothing that the
// roots reach.
class CollectorSoak : public CollectorTest {
protected:
    static constexpr int kFrames = 300;
    static constexpr int32_t kEntities = 400;
    static constexpr int32_t kWatched = 64;
    static constexpr int32_t kDisposalSlots = 8;
    static constexpr int kReplacedPerFrame = 20;
    static constexpr int kGarbagePerFrame = 80;
    static constexpr int kFramesPerDisposal = 10;

    // On the main thread the heap's course depends on nothing but the clock: a clock that moves
    // one microsecond a reading makes the collector's time-driven choices (step deadlines, the
    // policy's marking-time ratios) the same however loaded the machine is.
    struct CountingClock {
        explicit CountingClock(bool on) : on_(on) {
            if (on_) Timing_SetDevice({[] { return s_reads.fetch_add(1, std::memory_order_relaxed); }, [](int64_t) {}});
        }
        ~CountingClock() {
            if (on_) Timing_SetDevice({nullptr, nullptr});
        }
        bool on_;
        static inline std::atomic<int64_t> s_reads{0};
    };

    SoakResult Run(bool threaded, int64_t budget) {
        const CountingClock clock(!threaded);
        UseThread(threaded);
        g_GC.settings.targetFrameTime = budget;
        Variable_FindOrAdd("@@Dispose@@");
        Disposals().clear();
        std::mt19937 random(20240611);
        auto pick = [&](int32_t count) { return int32_t(random() % uint32_t(count)); };
        int nextId = 0;
        SoakResult result;
        std::map<int32_t, int32_t> generationOf;  // of each collection finished

        TVObjectBase* world = NewStruct();
        g_GlobalObject->AddObject("world", world, 0);
        world->AddInt("id", nextId++, 0);
        world->AddObject("disposeMethod", NewNativeMethod(RecordDisposal), 0);
        auto newEntity = [&] {
            TVObjectBase* entity = NewStruct();
            entity->AddInt("id", nextId++, 0);
            entity->AddString("name", "entity", 0);
            entity->AddObject("world", world, 0);
            RefDynamicArrayOfRValue* items = NewArray(4);
            SetArrayMember(entity, "items", items);
            RValue text;
            Value_InitString(&text, "item");
            SetItem(items, 3, text);
            Value_Free(&text);
            return entity;
        };
        RefDynamicArrayOfRValue* entities = NewArray(kEntities);
        SetArrayMember(world, "entities", entities);
        for (int32_t i = 0; i < kEntities; ++i) SetItem(entities, i, ObjectValue(newEntity()));
        RefDynamicArrayOfRValue* watched = NewArray(kWatched);
        SetArrayMember(world, "watched", watched);
        RefDynamicArrayOfRValue* disposalWatch = NewArray(kDisposalSlots);
        SetArrayMember(world, "disposalWatch", disposalWatch);
        auto anyEntity = [&] { return entities->ItemAt(pick(kEntities))->object; };

        for (int frame = 0; frame < kFrames; ++frame) {
            const int32_t liveBefore = g_GCSlotTable.liveCount;
            for (int i = 0; i < kReplacedPerFrame; ++i) {
                TVObjectBase* entity = newEntity();
                if (i % 4 == 0) entity->AddObject("peer", anyEntity(), 0);
                SetItem(entities, pick(kEntities), ObjectValue(entity));
            }
            std::vector<TVObjectBase*> garbage;
            for (int i = 0; i < kGarbagePerFrame; ++i) {
                TVObjectBase* dead = NewStruct();
                dead->AddInt("id", nextId++, 0);
                RefDynamicArrayOfRValue* data = NewArray(2);
                SetArrayMember(dead, "data", data);
                if (i % 5 == 0) SetItem(data, 0, ObjectValue(dead));
                if (i % 7 == 0) SetItem(data, 1, ArrayValue(NewArray(1)));
                if (i % 11 == 0) dead->AddObject("peer", anyEntity(), 0);
                garbage.push_back(dead);
            }
            for (int i = 0; i < 4; ++i) {
                TVObjectBase* target = i % 2 ? garbage[size_t(pick(kGarbagePerFrame))] : anyEntity();
                SetItem(watched, pick(kWatched), ObjectValue(NewWeakRef(target)));
            }
            if (frame % kFramesPerDisposal == 0) {
                TVObjectBase* disposing = NewStruct();
                disposing->AddInt("id", nextId++, 0);
                disposing->AddObject("@@Dispose@@", world->FindMember(Variable_Find("disposeMethod"))->object, 0);
                SetItem(disposalWatch, (frame / kFramesPerDisposal) % kDisposalSlots,
                        ObjectValue(NewWeakRef(disposing)));
                ++result.disposingObjects;
            }

            result.madePerFrame = std::max(result.madePerFrame, g_GCSlotTable.liveCount - liveBefore);
            const int32_t collection = g_GC.frameCounter;
            CollectVerified();
            if (HasFatalFailure()) return result;
            if (g_GC.frameCounter != collection) generationOf[collection] = g_GC.generationCollected;
            result.maxLive = std::max(result.maxLive, g_GCSlotTable.liveCount);
            ExpectWeakReferencesToLiveTargetsOnly(watched);
            ExpectRememberedSetsHoldLiveObjectsTheyMayHold();
            ExpectDisposedObjectsFreedOneCollectionLater(disposalWatch, generationOf);
        }

        // Everything dead goes; the second collection takes what the first gave to dispose methods.
        Collect(GC_GENERATION_COUNT - 1);
        Collect(GC_GENERATION_COUNT - 1);
        const std::unordered_set<const TVObjectBase*> reachable = Reachable();
        std::set<int> reachableIds;
        for (const TVObjectBase* object : reachable) {
            if (IdOf(object) >= 0) reachableIds.insert(IdOf(object));
        }
        for (const TVObjectBase* object : LiveObjects()) {
            if (IdOf(object) >= 0) result.survivors.insert(IdOf(object));
        }
        EXPECT_EQ(result.survivors, reachableIds);
        for (int32_t i = 0; i < kWatched; ++i) {
            if (Value_Kind(watched->ItemAt(i)) != VALUE_OBJECT) continue;
            const TVObjectBase* target = static_cast<CWeakRef*>(watched->ItemAt(i)->object)->target;
            EXPECT_TRUE(!target || reachable.count(target)) << "a weak reference outlived its target";
        }
        std::set<int> disposedIds;
        for (const auto& [id, collection] : Disposals()) {
            EXPECT_TRUE(disposedIds.insert(id).second) << "disposed twice: " << id;
        }
        EXPECT_EQ(int(disposedIds.size()), result.disposingObjects);
        result.liveAtEnd = g_GCSlotTable.liveCount;
        return result;
    }

    static void ExpectWeakReferencesToLiveTargetsOnly(RefDynamicArrayOfRValue* watched) {
        const std::unordered_set<const TVObjectBase*> live = LiveObjects();
        for (int32_t i = 0; i < watched->length; ++i) {
            if (Value_Kind(watched->ItemAt(i)) != VALUE_OBJECT) continue;
            const TVObjectBase* target = static_cast<CWeakRef*>(watched->ItemAt(i)->object)->target;
            EXPECT_TRUE(!target || live.count(target)) << "a weak reference points at a freed object";
        }
    }

    // A dead object left in a set would be read by a later collection; and sweeps take dead
    // objects only out of the sets that may hold them.
    static void ExpectRememberedSetsHoldLiveObjectsTheyMayHold() {
        const std::unordered_set<const TVObjectBase*> live = LiveObjects();
        for (int32_t h = 0; h < GC_GENERATION_COUNT; ++h) {
            GC_Generations()[h].rememberedSet->ForEach([&](const GCGeneration::ObjectSet::Element& element) {
                ASSERT_TRUE(live.count(element.key)) << "a freed object is left in set " << h;
                EXPECT_TRUE(GCGeneration::MayHold(h, element.key->generation))
                    << "set " << h << " holds an object of generation " << element.key->generation;
            });
        }
    }

    // An object whose dispose method ran in collection c is freed by the next collection of its
    // generation, unless that one ran dispose methods too and so freed nothing. (An object made
    // while a collection of generation 2 or up was marking may have been moved up a generation.)
    static void ExpectDisposedObjectsFreedOneCollectionLater(RefDynamicArrayOfRValue* disposalWatch,
                                                           const std::map<int32_t, int32_t>& generationOf) {
        std::set<int32_t> disposingCollections;
        for (const auto& [id, collection] : Disposals()) disposingCollections.insert(collection);
        for (int32_t i = 0; i < disposalWatch->length; ++i) {
            if (Value_Kind(disposalWatch->ItemAt(i)) != VALUE_OBJECT) continue;
            const TVObjectBase* target = static_cast<CWeakRef*>(disposalWatch->ItemAt(i)->object)->target;
            if (!target) continue;
            const int id = IdOf(target);
            for (const auto& [disposedId, disposedIn] : Disposals()) {
                if (disposedId != id) continue;
                for (int32_t later = disposedIn + 1; later < g_GC.frameCounter; ++later) {
                    EXPECT_TRUE(disposingCollections.count(later) || generationOf.at(later) < target->generation)
                        << "disposed object " << id << " outlived collection " << later;
                }
            }
        }
    }

    void Restart() {
        TearDown();
        SetUp();
    }
};

TEST_F(CollectorSoak, BoundedHeapSameSurvivorsWhereverObjectsAreFreed) {
    const struct {
        const char* name;
        bool threaded;
        int64_t budget;
    } modes[] = {
        {"main thread, unlimited marking", false, kUnlimited},
        {"collector thread, unlimited marking", true, kUnlimited},
        {"main thread, incremental marking", false, 0},
        {"collector thread, incremental marking", true, 0},
    };
    std::vector<SoakResult> results;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        if (!results.empty()) Restart();
        results.push_back(Run(mode.threaded, mode.budget));
        ASSERT_FALSE(HasFatalFailure());
        const SoakResult& result = results.back();
        // Dead objects wait for a collection of their generation, and objects made while marking
        // for the next collection: a few frames' worth, many more when every collection marks over
        // several frames, more again when the collector thread lags behind on a busy machine, but
        // never the run's garbage (some 75,000 objects).
        const int32_t frames = mode.budget != 0 ? 20 : mode.threaded ? 150 : 60;
        EXPECT_LT(result.maxLive, result.liveAtEnd + frames * result.madePerFrame);
        EXPECT_EQ(result.survivors, results.front().survivors);
    }
}

}  // namespace
