#pragma once

#include "runtime/containers/HashMap.h"
#include "runtime/containers/SLinkedList.h"
#include "runtime/instances/InstanceOrder.h"

#include <cstdint>
#include <vector>

class CEvent;
class CInstance;
class GameDataView;

// Bits of CObjectClass::flags.
inline constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
inline constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
inline constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;
inline constexpr uint32_t OBJECT_FLAG_COLLISION_EVENTS = 0x8;  // takes part in collisions
inline constexpr uint32_t OBJECT_FLAG_COLLISION_TREE = 0x10;   // instances may enter the collision tree
inline constexpr uint32_t OBJECT_FLAG_COLLISION_INHERITED = 0x20;
inline constexpr uint32_t OBJECT_FLAG_COLLISION_SPREAD = 0x40;
inline constexpr uint32_t OBJECT_FLAG_MANAGED = 0x80;
inline constexpr uint32_t OBJECT_FLAGS_DEFAULT = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISION_TREE;
// Either way of taking part in collisions.
inline constexpr uint32_t OBJECT_FLAGS_COLLIDES = OBJECT_FLAG_COLLISION_EVENTS | OBJECT_FLAG_COLLISION_INHERITED;

struct PhysicsPoint {
    float x, y;
};

// An object of the game: every instance belongs to one and runs its event handlers. The event
// map holds the object's own handlers and, once prepared, those it inherits, so a lookup is one
// probe.
class CObjectClass {
public:
    using EventMap = HashMap<int64_t, CEvent*>;
    using InstanceList = SLinkedList<CInstance*>;

    explicit CObjectClass(int32_t objectIndex);
    // Frees the handlers the object defines; inherited ones belong to their ancestors.
    ~CObjectClass();
    CObjectClass(const CObjectClass&) = delete;
    CObjectClass& operator=(const CObjectClass&) = delete;

    // Back to the defaults of a new object. The handlers stay alive: others may share them.
    void Reset();
    // Reads the object record at the offset. False for a record that lies outside the file or
    // names code the game does not have.
    bool Load(GameDataView& file, uint32_t recordOffset, uint8_t formatVersion);
    // A copy of a non-empty text becomes the name; an empty or null text leaves none.
    void SetName(const char* text);
    // The memory-manager block becomes the name.
    void TakeName(char* text);

    CEvent* FindEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // The handler only when this object defines it.
    CEvent* FindOwnEvent(int32_t type, int32_t subtype) const;
    // Whether the object index is on the chain of parents, the parent first.
    bool InheritsFrom(int32_t objectIndex) const;
    // Copies in every handler of the ancestors that the object has no handler for; the nearest
    // ancestor wins.
    void InheritEvents();
    void RemoveInheritedEvents();
    // Makes every collision handler also serve the descendants of its other object, unless a
    // nearer handler exists, and takes the parent's collision handlers. Runs once per object.
    void SpreadCollisionEvents();
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    // Puts the object under another parent object (null for none). The instances in its descendant
    // list leave those of the old ancestors and join the new ancestors' after their instances, so
    // that the lists keep matching the chain that AddInstance and RemoveInstance walk.
    void SetParent(CObjectClass* newParent);
    void MarkCollisionDescendants();

    char* name = nullptr;  // memory-manager block
    CObjectClass* parent = nullptr;
    HashMap<int, CObjectClass*> children{4};
    EventMap events{8};
    std::vector<PhysicsPoint> physicsPoints;
    bool usesPhysics = false;
    bool sensor = false;
    bool awake = false;
    bool kinematic = false;
    int32_t shape = 0;
    int32_t group = 0;
    float density = 0, restitution = 0, linearDamping = 0, angularDamping = 0, friction = 0;
    int32_t pointCount = 0;
    InstanceList ownInstances;         // the object's own instances, in joining order
    InstanceList descendantInstances;  // its own and its descendants', in joining order
    InstanceOrder<InstanceList::Node*> ownOrder;  // ownInstances as an array, for the event passes
    uint32_t flags = OBJECT_FLAGS_DEFAULT;
    int32_t sprite = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t mask = -1;
    int32_t index;

private:
    bool LoadEvents(GameDataView& file, uint32_t listsOffset);
    void SpreadCollisionEventToDescendants(CEvent* handler, CObjectClass* other);
};
