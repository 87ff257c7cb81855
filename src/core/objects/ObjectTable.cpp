/*
 * Owns the objects by index and takes them through their life: loading, linking, lookup, deletion
 * and release. Object_InitTable makes the table and installs the functions through which instances
 * reach their objects; Object_Load then fills it, rejects parent cycles and prepares the handlers.
 * Because handlers are shared between event maps and instances point at their objects, deletion
 * first removes the object from the table and from other maps, then detaches its instances, and
 * frees the memory last, once no hold is on.
 */
#include "core/objects/ObjectTable.h"

#include "core/objects/Event.h"
#include "core/datafile/GameData.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/containers/CHash.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int32_t ObjectCount = 0;
int32_t InternalObjectIndex = 0;
bool Object_HasManagedObjects = false;
uint32_t Object_HandlersVersion = 0;
std::vector<CObjectClass*> Object_Deleted;
int32_t Object_DeleteHolds = 0;

namespace {

// Buckets of the object table, keyed by index.
constexpr int32_t kTableBuckets = 512;
// Parent indices from here up name no object.
constexpr int32_t kParentIndexLimit = 100000;

// Owns the objects in it. It is null until a table is made and again after Object_FreeAll, and
// lookups then find nothing.
CHash<CObjectClass>* s_table = nullptr;

// Every existing object, by ascending index.
template <typename Visit>
void ForEachByIndex(Visit&& visit) {
    for (int32_t i = 0; i < ObjectCount; ++i) {
        if (CObjectClass* object = Object_FindByIndex(i)) visit(object);
    }
}

CObjectClass* NewInternalObject() {
    // Object_Delete does not lower the count, so the index of a deleted object is not handed out
    // again while the table lives.
    const int32_t index = ObjectCount++;
    auto* object = new CObjectClass(index);
    char name[48];
    std::snprintf(name, sizeof name, "__TVInternalObject__%d", index);
    object->SetName(name);
    s_table->Insert(index, object);
    Object_HandlersChanged();
    return object;
}

// A parent chain that comes back to where it started would make every walk up it endless.
bool ParentsMakeACycle(const CObjectClass* object) {
    int32_t at = object->parentIndex;
    // A chain may also run into a cycle that does not contain its start: 5 has parent 3, 3 has 4,
    // and 4 has 3 again, so 5 never comes back. A chain still going after more steps than there
    // are objects must repeat itself, and counts as a cycle too.
    for (int32_t steps = 0; at >= 0 && steps <= ObjectCount; ++steps) {
        if (at == object->index) return true;
        const CObjectClass* ancestor = Object_FindByIndex(at);
        if (!ancestor) return false;
        at = ancestor->parentIndex;
    }
    return at >= 0;
}

// Lets every instance in the object's lists go: they keep their index and lose the link. An
// instance that no longer names the object would leave its node behind; the node goes anyway.
void DetachInstances(CObjectClass* object) {
    while (const auto* node = object->ownInstances.head) {
        CInstance* instance = node->value;
        instance->LeaveObject();
        // RemoveInstance takes the node out of the ancestors' lists as well; without it the loop
        // would meet the same head forever.
        if (object->ownInstances.head == node) object->RemoveInstance(instance);
    }
}

// Instances that sit in no list of their object (deactivated, stored with a persistent room,
// carried to the next room) lose their link to the objects that go as well.
template <typename Goes>
void ForgetHeldLinks(Goes goes) {
    Run_ForEachHeldInstance([](CInstance* instance, void* context) {
        const Goes& gone = *static_cast<const Goes*>(context);
        if (instance->object && gone(instance->object)) instance->object = nullptr;
        if (instance->previousObject && gone(instance->previousObject)) instance->previousObject = nullptr;
    }, &goes);
}

void BindInstance(CInstance* instance, bool joinLists) {
    CObjectClass* object = Object_FindByIndex(instance->objectIndex);
    if (!object) return;
    instance->object = object;
    // Without joining, the instance has its link but sits in no list, so walks over the object's
    // instances do not reach it.
    if (joinLists) object->AddInstance(instance);
    instance->maskIndex = object->mask;
    instance->depth = float(object->depth);
    uint32_t flags = instance->instanceFlags;
    if (object->flags & OBJECT_FLAG_SOLID) {
        flags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY;
    } else {
        flags &= ~INSTANCE_FLAG_SOLID;
    }
    flags = object->flags & OBJECT_FLAG_VISIBLE ? flags | INSTANCE_FLAG_VISIBLE : flags & ~INSTANCE_FLAG_VISIBLE;
    flags = object->flags & OBJECT_FLAG_PERSISTENT ? flags | INSTANCE_FLAG_PERSISTENT : flags & ~INSTANCE_FLAG_PERSISTENT;
    flags = object->flags & OBJECT_FLAG_MANAGED ? flags | INSTANCE_FLAG_MANAGED : flags & ~INSTANCE_FLAG_MANAGED;
    // The box is marked stale for non-solid objects too, since the mask and the sprite are
    // replaced here.
    instance->instanceFlags = flags | INSTANCE_FLAG_BBOX_DIRTY;
    instance->spriteIndex = object->sprite;
    instance->QueueCollisionUpdate();
}

void LeaveObject(CInstance* instance) {
    if (instance->object) instance->object->RemoveInstance(instance);
    if (instance->previousObject) instance->previousObject->RemoveInstance(instance);
    instance->object = instance->previousObject = nullptr;
}

bool VisitObjectInstances(int32_t objectIndex, InstanceVisitor visit, void* context) {
    CObjectClass* object = Object_FindByIndex(objectIndex);
    if (!object) return false;
    for (auto* node = object->descendantInstances.head; node;) {
        // Read before the visit, so that the visitor may take the current instance out of the
        // list.
        auto* next = node->next;
        visit(node->value, context);
        node = next;
    }
    return true;
}

bool IsOfObject(const CInstance* instance, int32_t objectIndex) {
    // Starts at the instance's own object, so that counts as well, unlike in
    // CObjectClass::InheritsFrom.
    for (const CObjectClass* object = instance->object; object; object = object->parent) {
        if (object->index == objectIndex) return true;
    }
    return false;
}

const char* ObjectName(int32_t objectIndex) {
    const CObjectClass* object = Object_FindByIndex(objectIndex);
    return object ? object->name : nullptr;
}

}  // namespace

void Object_InitTable() {
    Object_FreeAll();
    Object_HandlersChanged();
    s_table = new CHash<CObjectClass>(kTableBuckets);
    // Object_Load can only raise this, so a new table has to start from false.
    Object_HasManagedObjects = false;
    Instance_ObjectHooks = {BindInstance, LeaveObject};
    Instance_Lists.visitObject = VisitObjectInstances;
    Instance_Lists.isOfObject = IsOfObject;
    Instance_Lists.objectName = ObjectName;
}

bool Object_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    ObjectCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        // A zero offset is a hole: the index stays reserved and names no object.
        if (record == 0) continue;
        auto* object = new CObjectClass(int32_t(i));
        // The object is in the table before it loads, so one whose record fails is still freed
        // with the table.
        s_table->Insert(int32_t(i), object);
        Object_HandlersChanged();
        if (!object->Load(file, record, g_GameData.formatVersion)) {
            if (!file.Failed()) g_DebugConsole->Output("Object %u refers to code that does not exist\n", i);
            file.Fail();
            return false;
        }
        if (object->flags & OBJECT_FLAG_MANAGED) Object_HasManagedObjects = true;
    }
    // A parent may come later in the file than its child, so the check waits until all records are
    // read. It must precede Object_Prepare, whose walks up the parents have no step limit.
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const CObjectClass* object = Object_FindByIndex(i);
        if (object && ParentsMakeACycle(object)) {
            g_DebugConsole->Output("Object %s: Creating a cycle in the parent relation.\n", Object_GetName(i));
            file.Fail();
            return false;
        }
    }
    Object_Prepare();
    // Made after the preparation, which it needs no part in. With 40 entries in the file it gets
    // index 40 and ObjectCount becomes 41.
    InternalObjectIndex = NewInternalObject()->index;
    return true;
}

bool Object_LogCount() {
    StartupLog->Output("Preparing %d objects:\n", ObjectCount);
    return true;
}

void Object_Prepare() {
    // The order of the three passes matters. All links come first, because spreading needs
    // complete children maps; inheriting comes before spreading, so that inherited collision
    // handlers reach the descendants of the other object too.
    ForEachByIndex([](CObjectClass* object) {
        if (object->parentIndex < 0 || object->parentIndex >= kParentIndexLimit) return;
        CObjectClass* parent = Object_FindByIndex(object->parentIndex);
        if (!parent) return;
        object->parent = parent;
        parent->children.Insert(object->index, object);
    });
    const int64_t start = Timing_Now();
    ForEachByIndex([](CObjectClass* object) { object->InheritEvents(); });
    ForEachByIndex([](CObjectClass* object) { object->SpreadCollisionEvents(); });
    g_ReleaseConsole->Output("Collision Event time(microsecs)=%ld\n", long(Timing_Now() - start));
}

CObjectClass* Object_FindByIndex(int32_t index) { return s_table ? s_table->Find(index) : nullptr; }

bool Object_Exists(int32_t index) { return Object_FindByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObjectClass* object = Object_FindByIndex(index);
    return object && object->name ? object->name : "<undefined>";
}

int32_t Object_FindByName(const char* name) {
    if (!s_table || !name) return -1;
    int32_t found = -1;
    s_table->ForEach([&](int32_t, CObjectClass* object) {
        if (found < 0 && object->name && std::strcmp(object->name, name) == 0) found = object->index;
    });
    return found;
}

int32_t Object_Add() {
    if (!s_table) s_table = new CHash<CObjectClass>(kTableBuckets);
    return NewInternalObject()->index;
}

bool Object_Delete(int32_t index) {
    // Out of the table first, so that the walks and lookups below no longer find it.
    CObjectClass* object = s_table ? s_table->Delete(index) : nullptr;
    if (!object) return true;
    Object_HandlersChanged();
    // Nothing may keep the object's handlers, or the object itself, once it is gone.
    ForEachByIndex([object](CObjectClass* other) {
        if (other->parent == object) other->parent = nullptr;
        bool shares = false;
        other->events.ForEach([&](CObjectClass::EventMap::Element& element) {
            shares = shares || element.value->objectIndex == object->index;
        });
        if (!shares) return;
        // The shared handlers are still alive here, which the ownership test needs. Refilling
        // stops at an index that names nothing, so a direct child of the deleted object keeps just
        // its own handlers.
        other->RemoveInheritedEvents();
        other->InheritEvents();
    });
    if (object->parent) object->parent->children.Delete(index);
    // Its inherited handlers may belong to an object deleted alongside it.
    object->RemoveInheritedEvents();
    Object_Deleted.push_back(object);
    if (Object_DeleteHolds == 0) Object_FreeDeleted();
    return true;
}

// Runs in three steps over the whole batch: instances leave the lists, held instances lose their
// links, and only then is memory freed, so no link is left pointing at a freed object.
void Object_FreeDeleted() {
    if (Object_Deleted.empty()) return;
    // Every instance goes first: a deleted object may still be the parent of another one.
    for (CObjectClass* object : Object_Deleted) DetachInstances(object);
    ForgetHeldLinks([](const CObjectClass* object) {
        return std::find(Object_Deleted.begin(), Object_Deleted.end(), object) != Object_Deleted.end();
    });
    for (CObjectClass* object : Object_Deleted) delete object;
    Object_Deleted.clear();
}

void Object_ClearAllInstanceLists() {
    // Only the lists are emptied; the instances keep their object links.
    ForEachByIndex([](CObjectClass* object) { object->ClearInstanceLists(); });
}

void Object_FreeAll() {
    if (s_table) {
        // Handlers are shared with descendants: every map keeps only its own before any object goes.
        s_table->ForEach([](int32_t, CObjectClass* object) {
            object->RemoveInheritedEvents();
            DetachInstances(object);
        });
        ForgetHeldLinks([](const CObjectClass*) { return true; });
        // Objects waiting for a hold to end are no longer in the table, so clearing it would miss
        // them.
        Object_FreeDeleted();
        // Taking the internal object out of the table before deleting it keeps Clear from deleting
        // it a second time.
        delete s_table->Delete(InternalObjectIndex);
        s_table->Clear([](CObjectClass* object) { delete object; });
        delete s_table;
        s_table = nullptr;
    }
    ObjectCount = 0;
    InternalObjectIndex = 0;
    // Every handler looked up so far is freed with its object.
    Object_HandlersChanged();
}
