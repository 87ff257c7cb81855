#pragma once

#include "core/objects/Event.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>
#include <vector>

// The objects that handle an event, own or inherited, by ascending index: the dispatch passes walk
// these instead of every object.
struct EventObjectList {
    std::vector<int32_t> objects;
};
extern EventObjectList Event_ObjectLists[EVENT_TYPE_COUNT][EVENT_SUBTYPE_COUNT];

inline const EventObjectList& Event_ObjectList(int32_t type, int32_t subtype) {
    return Event_ObjectLists[type][subtype];
}

// Pairs of objects joined by a collision event, each once: the larger index in the high half of
// the key, the smaller in the low half.
struct CollisionPairTraits {
    static uint32_t Hash(int64_t key);  // FNV-1a over the key's 8 bytes
    static bool Equals(int64_t a, int64_t b) { return a == b; }
};
using CollisionPairSetType = HashMap<int64_t, bool, CollisionPairTraits>;
CollisionPairSetType& CollisionPairSet();

// Fills the lists of every event the runner dispatches, then the collision pairs.
void Object_BuildEventLists();
// Refills the lists of one type for subtypes 0 up to lastSubtype.
void Object_BuildEventListsOfType(int32_t type, int32_t lastSubtype);
// Marks the objects that take part in collisions and collects the pairs.
void CreateColPairs();
void Object_FreeEventLists();
