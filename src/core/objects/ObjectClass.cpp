/*
 * Fills an object from its data file record and keeps its event map and instance lists in step
 * with its place among the parents. Loading puts the object's own handlers in the map; inheriting
 * and collision spreading later add pointers to handlers that other objects own, so ownership is
 * told by a handler's objectIndex and not by the map it sits in. Inheriting walks parentIndex,
 * while collision spreading and the instance lists follow the parent pointer, which must be linked
 * first.
 */
#include "core/objects/ObjectClass.h"

#include "core/objects/Event.h"
#include "core/objects/ObjectTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Fields of an object record.
constexpr uint32_t kName = 0, kSprite = 4, kVisible = 8, kManaged = 12, kSolid = 16, kDepth = 20;
constexpr uint32_t kPersistent = 24, kParent = 28, kMask = 32, kPhysics = 36;
// The physics block, from format version 6 on.
constexpr uint32_t kUsesPhysics = 36, kSensor = 40, kShape = 44, kDensity = 48, kRestitution = 52, kGroup = 56;
constexpr uint32_t kLinearDamping = 60, kAngularDamping = 64, kPointCount = 68, kFriction = 72, kAwake = 76;
constexpr uint32_t kKinematic = 80;
constexpr uint32_t kPointsFrom9 = 84, kPointsBefore9 = 72;
// What a body had before the file named its friction, wakefulness and kind.
constexpr float kOldFriction = 0.2f;

// The sprite index keeps its top bit only when some of bits 28-30 are set too (so -1 stays -1).
int32_t SpriteIndex(uint32_t stored) {
    // 0x80000005 has none of bits 28-30 and becomes 5; 0xFFFFFFFF has them and stays -1.
    return int32_t((stored & 0x70000000u) == 0 ? stored & 0x7fffffffu : stored);
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// One pass over the list, however many of its values go.
void RemoveEach(CObjectClass::InstanceList& list, const std::unordered_set<CInstance*>& leaving) {
    using Node = CObjectClass::InstanceList::Node;
    Node* previous = nullptr;
    // The link is the address of the pointer that leads to the node, so taking out the head works
    // like taking out a later node.
    for (Node** link = &list.head; Node* node = *link;) {
        if (!leaving.count(node->value)) {
            previous = node;
            link = &node->next;
            continue;
        }
        *link = node->next;
        delete node;
        --list.count;
    }
    list.tail = previous;
    ++list.version;
}

}  // namespace

CObjectClass::CObjectClass(int32_t objectIndex) : index(objectIndex) {}

// Reads the owner of each handler in the map, so inherited handlers must be out of it, or still
// alive, when the object goes.
CObjectClass::~CObjectClass() {
    // A handler may sit under several keys (collision handlers spread to descendants).
    std::vector<CEvent*> own;
    events.ForEach([&](EventMap::Element& element) {
        if (element.value->objectIndex == index) own.push_back(element.value);
    });
    // Sorting brings equal pointers together for unique, so a handler stored under three keys is
    // deleted once.
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    for (CEvent* event : own) delete event;
    Reset();
    Object_HandlersChanged();
}

// The index, children and physics fields stay as they are. Ancestors' descendant lists are not
// touched either, so instances have to be detached before the object is destroyed.
void CObjectClass::Reset() {
    flags = OBJECT_FLAGS_DEFAULT;
    sprite = -1;
    depth = 0;
    parentIndex = -1;
    mask = -1;
    parent = nullptr;
    SetName(nullptr);
    ClearInstanceLists();
    events.AllocElements(8);
    Object_HandlersChanged();
}

void CObjectClass::SetName(const char* text) {
    MemoryManager_Free(name);
    name = text && *text ? MemoryManager_StrDup(text, __FILE__, __LINE__) : nullptr;
}

void CObjectClass::TakeName(char* text) {
    MemoryManager_Free(name);
    name = text;
}

bool CObjectClass::Load(GameDataView& file, uint32_t at, uint8_t formatVersion) {
    sprite = SpriteIndex(file.U32(at + kSprite));
    SetFlag(flags, OBJECT_FLAG_VISIBLE, file.U32(at + kVisible) != 0);
    if (file.U32(at + kManaged) != 0) flags |= OBJECT_FLAG_MANAGED;
    SetFlag(flags, OBJECT_FLAG_SOLID, file.U32(at + kSolid) != 0);
    depth = file.I32(at + kDepth);
    SetFlag(flags, OBJECT_FLAG_PERSISTENT, file.U32(at + kPersistent) != 0);
    parentIndex = file.I32(at + kParent);
    mask = file.I32(at + kMask);
    SetName(file.String(file.U32(at + kName)));

    // The event lists follow the last fixed field or physics point. For a record at 1000 with
    // three points, version 9 has the points at 1084 and the lists at 1108; version 6 has them at
    // 1072 and 1096. Version 5 has no physics block and its lists start at 1036.
    uint64_t eventLists = uint64_t(at) + kPhysics;
    if (formatVersion >= 6) {
        usesPhysics = file.U32(at + kUsesPhysics) != 0;
        sensor = file.U32(at + kSensor) != 0;
        shape = file.I32(at + kShape);
        density = file.F32(at + kDensity);
        restitution = file.F32(at + kRestitution);
        group = file.I32(at + kGroup);
        linearDamping = file.F32(at + kLinearDamping);
        angularDamping = file.F32(at + kAngularDamping);
        pointCount = file.I32(at + kPointCount);
        uint64_t points = uint64_t(at) + kPointsBefore9;
        if (formatVersion >= 9) {
            friction = file.F32(at + kFriction);
            awake = file.U32(at + kAwake) != 0;
            kinematic = file.U32(at + kKinematic) != 0;
            points = uint64_t(at) + kPointsFrom9;
        } else {
            friction = kOldFriction;
            awake = true;
            kinematic = false;
        }
        // The sign is tested before the cast, which would turn -1 into a huge size, and the range
        // before the resize, so a damaged count allocates nothing.
        if (pointCount < 0 || !file.Require(points, uint64_t(pointCount) * 8)) return false;
        physicsPoints.resize(size_t(pointCount));
        for (PhysicsPoint& point : physicsPoints) {
            point = {file.F32(points), file.F32(points + 4)};
            points += 8;
        }
        eventLists = points;
    }
    return !file.Failed() && eventLists <= UINT32_MAX && LoadEvents(file, uint32_t(eventLists));
}

// The table at the offset leads to one list per event type, its position being the type; an entry
// is a subtype followed by the event. This has to run before handlers are inherited, since a
// repeated key frees the earlier handler as the object's own.
bool CObjectClass::LoadEvents(GameDataView& file, uint32_t at) {
    const uint32_t types = file.U32(at);
    if (!file.Require(uint64_t(at) + 4, uint64_t(types) * 4)) return false;
    for (uint32_t type = 0; type < types; ++type) {
        const uint32_t list = file.U32(uint64_t(at) + 4 + uint64_t(type) * 4);
        const uint32_t entries = file.U32(list);
        if (!file.Require(uint64_t(list) + 4, uint64_t(entries) * 4)) return false;
        for (uint32_t e = 0; e < entries; ++e) {
            const uint32_t entry = file.U32(uint64_t(list) + 4 + uint64_t(e) * 4);
            const int32_t subtype = file.I32(entry);
            CEvent* event = new CEvent(index);
            // The event is not in the map yet, so a failed load frees it here; those stored before
            // it go with the object.
            if (!event->Load(file, entry + 4)) {
                delete event;
                return false;
            }
            const int64_t key = EventKey(int32_t(type), subtype);
            Object_HandlersChanged();
            if (EventMap::Element* earlier = events.Find(key)) {
                delete earlier->value;
                earlier->value = event;
            } else {
                events.Insert(key, event);
            }
        }
    }
    return !file.Failed();
}

CEvent* CObjectClass::FindEvent(int32_t type, int32_t subtype) const {
    const EventMap::Element* element = events.Find(EventKey(type, subtype));
    return element ? element->value : nullptr;
}

// A collision handler the object defines also counts as its own under the keys it was spread to.
CEvent* CObjectClass::FindOwnEvent(int32_t type, int32_t subtype) const {
    CEvent* event = FindEvent(type, subtype);
    return event && event->objectIndex == index ? event : nullptr;
}

// Follows indices, not parent pointers, so it does not depend on Object_Prepare having linked
// them. The object's own index gives false, as does a chain that breaks at a missing ancestor
// first.
bool CObjectClass::InheritsFrom(int32_t objectIndex) const {
    for (int32_t at = parentIndex; at != -1;) {
        if (at == objectIndex) return true;
        const CObjectClass* ancestor = Object_FindByIndex(at);
        if (!ancestor) return false;
        at = ancestor->parentIndex;
    }
    return false;
}

void CObjectClass::InheritEvents() {
    Object_HandlersChanged();
    // Going upward and filling only free keys makes the nearest ancestor win: the parent's handler
    // is already in the map when the grandparent's turn comes. An ancestor that has itself
    // inherited gives the same result, so the order in which objects inherit does not matter.
    for (int32_t at = parentIndex; at >= 0;) {
        CObjectClass* ancestor = Object_FindByIndex(at);
        if (!ancestor) return;
        ancestor->events.ForEach([this](EventMap::Element& element) {
            if (!events.Find(element.key)) events.Insert(element.key, element.value);
        });
        at = ancestor->parentIndex;
    }
}

void CObjectClass::RemoveInheritedEvents() {
    Object_HandlersChanged();
    // The keys are gathered first so that the map does not change while it is walked. The test
    // reads the handlers, so their owners must still exist.
    std::vector<int64_t> inherited;
    events.ForEach([&](EventMap::Element& element) {
        if (element.value->objectIndex != index) inherited.push_back(element.key);
    });
    for (int64_t key : inherited) events.Delete(key);
}

void CObjectClass::SpreadCollisionEvents() {
    if (flags & OBJECT_FLAG_COLLISION_SPREAD) return;
    // The parent goes first because its finished set of collision handlers is copied below.
    if (parent && !(parent->flags & OBJECT_FLAG_COLLISION_SPREAD)) parent->SpreadCollisionEvents();

    struct Spread {
        CEvent* handler;
        CObjectClass* other;
    };
    // Spreading inserts into the map being walked here, so the pairs are gathered before the first
    // insert.
    std::vector<Spread> pairs;
    pairs.reserve(256);
    events.ForEach([&](EventMap::Element& element) {
        if (EventKey_Type(element.key) != EVENT_COLLISION) return;
        CObjectClass* other = Object_FindByIndex(EventKey_Subtype(element.key));
        if (other && other->children.count > 0) pairs.push_back({element.value, other});
    });
    for (const Spread& pair : pairs) SpreadCollisionEventToDescendants(pair.handler, pair.other);

    if (parent) {
        parent->events.ForEach([this](EventMap::Element& element) {
            if (EventKey_Type(element.key) != EVENT_COLLISION || events.Find(element.key)) return;
            if (Object_Exists(EventKey_Subtype(element.key))) events.Insert(element.key, element.value);
        });
    }
    flags |= OBJECT_FLAG_COLLISION_SPREAD;
    Object_HandlersChanged();
}

void CObjectClass::SpreadCollisionEventToDescendants(CEvent* handler, CObjectClass* other) {
    std::vector<CObjectClass*> children;
    other->children.ForEach([&](HashMap<int, CObjectClass*>::Element& element) { children.push_back(element.value); });
    for (CObjectClass* child : children) {
        const int64_t key = EventKey(EVENT_COLLISION, child->index);
        // A child that has a handler is skipped with its whole branch, which that handler serves.
        // With handlers for 7 and its child 8, the one for 7 goes to 7's other child 9 but not to
        // 8 or below.
        if (events.Find(key)) continue;
        events.Insert(key, handler);
        Object_HandlersChanged();
        SpreadCollisionEventToDescendants(handler, child);
    }
}

// An instance of C, whose parent is B and grandparent A, gets one entry in C's own list and one in
// each of the three descendant lists.
void CObjectClass::AddInstance(CInstance* instance) {
    ownInstances.Append(instance);
    for (CObjectClass* object = this; object; object = object->parent) object->descendantInstances.Append(instance);
}

void CObjectClass::RemoveInstance(CInstance* instance) {
    ownInstances.Remove(instance);
    for (CObjectClass* object = this; object; object = object->parent) object->descendantInstances.Remove(instance);
}

// Only the pointer and the lists change; parentIndex, the children maps and the handlers are left
// to the caller. The new parent must not be the object itself or one of its descendants, or the
// walk up the parents would not end.
void CObjectClass::SetParent(CObjectClass* newParent) {
    if (newParent == parent) return;
    if (parent && descendantInstances.count > 0) {
        std::unordered_set<CInstance*> leaving;
        for (auto* node = descendantInstances.head; node; node = node->next) leaving.insert(node->value);
        for (CObjectClass* ancestor = parent; ancestor; ancestor = ancestor->parent)
            RemoveEach(ancestor->descendantInstances, leaving);
    }
    parent = newParent;
    for (CObjectClass* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        for (auto* node = descendantInstances.head; node; node = node->next)
            ancestor->descendantInstances.Append(node->value);
    }
}

void CObjectClass::ClearInstanceLists() {
    ownInstances.Clear();
    descendantInstances.Clear();
}

void CObjectClass::MarkCollisionDescendants() {
    // The walk down stops at an object that already takes part in collisions; its children are not
    // visited from here.
    if (flags & OBJECT_FLAGS_COLLIDES) return;
    flags |= OBJECT_FLAG_COLLISION_INHERITED;
    children.ForEach([](HashMap<int, CObjectClass*>::Element& element) { element.value->MarkCollisionDescendants(); });
}
