/*
 * Turns the object table into per-event lists of object indices and a set of colliding object
 * pairs. Object_BuildEventLists empties the collision lists, refills those of the listed types by
 * asking the objects for a handler, then has CreateColPairs flag objects and gather pairs. Both
 * steps read the object table as it stands, so a handler added later shows up only after a
 * rebuild. Object_FreeEventLists gives back the lists and the set.
 */
#include "core/objects/EventLists.h"

#include "core/datafile/GameData.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "input/InputState.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Timing.h"

EventObjectList Event_ObjectLists[EVENT_TYPE_COUNT][EVENT_SUBTYPE_COUNT];

namespace {

// The subtypes the dispatch passes may ask for, by type; types without an entry get no lists.
struct EventRange {
    int32_t type;
    int32_t lastSubtype;
};
// lastSubtype is inclusive, so alarms get 13 lists, 0 to 12. It must stay below
// EVENT_SUBTYPE_COUNT, because it indexes the table without a check.
constexpr EventRange kListedEvents[] = {
    {EVENT_CREATE, 0},    {EVENT_DESTROY, 0},   {EVENT_ALARM, 12},      {EVENT_STEP, 16},
    // Every key code the keyboard state holds can have a keyboard, key-press and key-release handler.
    {EVENT_KEYBOARD, IO_KEY_COUNT - 1}, {EVENT_MOUSE, 128},  {EVENT_OTHER, 128},     {EVENT_DRAW, 77},
    {EVENT_KEYPRESS, IO_KEY_COUNT - 1}, {EVENT_KEYRELEASE, IO_KEY_COUNT - 1}, {EVENT_GESTURE, 128}, {EVENT_PRECREATE, 0},
};

// Collision handlers of the header's function classifications: the pairs are only needed when
// something asks the collision pass for them.
constexpr uint64_t kCollisionPairsUsed = uint64_t(1) << 57;

CollisionPairSetType* s_pairs = nullptr;

template <typename Visit>
void ForEachCollisionEntry(CObjectClass* object, Visit&& visit) {
    object->events.ForEach([&](CObjectClass::EventMap::Element& element) {
        if (EventKey_Type(element.key) == EVENT_COLLISION) visit(EventKey_Subtype(element.key));
    });
}

bool AnyObjectUsesPhysics() {
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const CObjectClass* object = Object_FindByIndex(i);
        if (object && object->usesPhysics) return true;
    }
    return false;
}

}  // namespace

uint32_t CollisionPairTraits::Hash(int64_t key) {
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 8; ++i) {
        hash ^= uint8_t(uint64_t(key) >> (8 * i));
        hash *= 16777619u;
    }
    return hash;
}

// Made on first use. The reference holds until Object_FreeEventLists, after which the next call
// makes a new, empty set.
CollisionPairSetType& CollisionPairSet() {
    if (!s_pairs) s_pairs = new CollisionPairSetType(16);
    return *s_pairs;
}

void Object_BuildEventListsOfType(int32_t type, int32_t lastSubtype) {
    for (int32_t subtype = 0; subtype <= lastSubtype; ++subtype) {
        std::vector<int32_t>& objects = Event_ObjectLists[type][subtype].objects;
        objects.clear();
        // Counting up leaves the list in ascending order without duplicates, which is the order
        // the dispatch passes walk.
        for (int32_t i = 0; i < ObjectCount; ++i) {
            const CObjectClass* object = Object_FindByIndex(i);
            if (object && object->FindEvent(type, subtype)) objects.push_back(i);
        }
    }
}

void Object_BuildEventLists() {
    // Collisions have no entry in kListedEvents, so the loop below does not refill these lists.
    for (EventObjectList& list : Event_ObjectLists[EVENT_COLLISION]) list.objects.clear();
    for (const EventRange& range : kListedEvents) Object_BuildEventListsOfType(range.type, range.lastSubtype);
    CreateColPairs();
}

void CreateColPairs() {
    const int64_t start = Timing_Now();
    CollisionPairSetType& pairs = CollisionPairSet();
    int32_t objectsWithCollisions = 0;
    const bool pairsWanted = Object_HasManagedObjects || AnyObjectUsesPhysics() ||
                             (g_GameData.functionClassifications & kCollisionPairsUsed) != 0;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        CObjectClass* object = Object_FindByIndex(i);
        if (!object) continue;
        bool hasCollision = false;
        ForEachCollisionEntry(object, [&](int32_t otherIndex) {
            hasCollision = true;
            object->flags |= OBJECT_FLAG_COLLISION_EVENTS;
            if (CObjectClass* other = Object_FindByIndex(otherIndex)) other->flags |= OBJECT_FLAG_COLLISION_EVENTS;
            // The flags are set before this return, so objects are marked even when no pairs are
            // wanted.
            if (!pairsWanted) return;
            // Ordering the two indices gives both directions one key: object 3 naming 7 and object
            // 7 naming 3 both yield 0x700000003.
            const int64_t high = i > otherIndex ? i : otherIndex;
            const int64_t low = i > otherIndex ? otherIndex : i;
            pairs.Insert(int64_t(uint64_t(high) << 32 | uint32_t(low)), true);
        });
        if (pairsWanted && hasCollision) ++objectsWithCollisions;
    }
    const int64_t elapsed = Timing_Now() - start;
    g_ReleaseConsole->Output(
        "CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d final "
        "size %d\n",
        double(elapsed) / 1000000.0, static_cast<long long>(elapsed), ObjectCount, 0, objectsWithCollisions, 0,
        pairs.count);
}

void Object_FreeEventLists() {
    for (auto& lists : Event_ObjectLists) {
        // Swapping with an empty temporary gives the storage back, which clear() would keep.
        for (EventObjectList& list : lists) std::vector<int32_t>().swap(list.objects);
    }
    delete s_pairs;
    s_pairs = nullptr;
}
