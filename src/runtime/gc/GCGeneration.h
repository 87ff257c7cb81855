#pragma once

#include "runtime/containers/HashMap.h"

#include <cstddef>
#include <cstdint>

struct TVObjectBase;

// One collector generation: the roots of a collection of it (its remembered set and the engine
// roots pushed for it), the slot range its objects occupy and the figures the policy steers by.
class GCGeneration {
public:
    using ObjectSet = HashMap<TVObjectBase*, TVObjectBase*>;

    // Objects of this generation that older objects point to, and older containers that point
    // below this generation; key and value are the same object.
    ObjectSet* rememberedSet;
    TVObjectBase** roots = nullptr;
    int32_t rootCount = 0;
    int32_t rootCapacity = 0;
    int32_t index = 0;
    int32_t lowestSlot = kEmptyLowest;
    int32_t highestSlot = kEmptyHighest;
    int32_t lastFrameCollected = -1;
    int32_t referenceVisited = 0;
    int32_t referenceFreed = 0;
    int32_t visited = 0;  // "objects_touched" of its last collection
    int32_t freed = 0;    // "objects_collected" of its last collection
    float freeRatio = kInitialFreeRatio;
    int32_t referenceMaximumAge = 0;
    int32_t maximumAge = 0;
    int32_t referenceGeneration = 0;
    int64_t traversalTime = 0;  // microseconds of marking in its current or last collection

    static constexpr int32_t kEmptyLowest = 0x7FFFFFFF;
    static constexpr int32_t kEmptyHighest = -1;
    static constexpr float kInitialFreeRatio = 4096.0f;
    static constexpr int32_t kRememberedSetCapacity = 16;
    // Sets from this capacity up get their next, doubled table made ahead (see PrepareGrowth).
    static constexpr int32_t kReservedFromCapacity = 8192;
    // Bytes of the next table touched by each PrepareGrowth.
    static constexpr size_t kReserveTouchedPerStep = 64 * 1024;

    GCGeneration();
    ~GCGeneration();
    GCGeneration(const GCGeneration&) = delete;
    GCGeneration& operator=(const GCGeneration&) = delete;

    void Remember(TVObjectBase* object);
    // Whether set h can hold an object of generation k. An object enters the set of its own
    // generation, and a container the sets between its generation and a younger object's, never
    // set 0; a collection that moves set 0 up a generation moves every object of generation 0 up
    // with it, and older objects never move down. So set 0 holds only objects of generation 0, and
    // no set holds an object younger than itself.
    static bool MayHold(int32_t h, int32_t k) { return h == 0 ? k == 0 : h <= k; }
    void RemoveObject(TVObjectBase* object);
    // Grows the set to at least the given capacity, into the table made ahead when it is large
    // enough.
    void GrowSet(int32_t wanted);
    // A large set's growth into a fresh table once took milliseconds of page faults inside a
    // finishing step. Once a large set, with the younger set that a collection will merge into it,
    // passes three quarters of its growth point, its doubled table is made ahead and its pages
    // touched a slice per call, so that growing finds memory already in use. Below that the table
    // is not kept: a set that settles just past a growth would hold it for nothing.
    void PrepareGrowth(int32_t incoming);
    // Only objects of this generation become its roots unless forced.
    void AddRoot(TVObjectBase* object, bool forced);
    void ClearRoots() { rootCount = 0; }
    void ExtendSlotRange(int32_t slot);
    // Back to the state of a new record, keeping the traversal time (game restart).
    void Reset();

private:
    void FreeReserve();
    size_t ReserveBytes() const;
    // Zeroes the table made ahead from where it was last touched up to the given byte.
    void ZeroReserve(size_t upTo);

    ObjectSet::Element* reserve_ = nullptr;
    int32_t reserveCapacity_ = 0;
    size_t reserveTouched_ = 0;  // bytes from its start
};

// The five generations, 0 youngest to 4 oldest.
GCGeneration* GC_Generations();
