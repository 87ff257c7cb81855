/*
 * Makes new instances for the running room, either fresh from an object or as a copy of another
 * instance. The create commands check the room and the object, let the room build and register the
 * instance, put it on a layer, and then run its creation events. CreateInstance and
 * Command_InstanceCopy meet in AddExistingInstance, which enters the instance in the active list
 * and the id map and hands it to collision. Ids come from the shared counter LastInstanceId, and
 * an instance needs its final id and its layer before its events run, because event code can
 * already use both.
 */
#include "core/collision/CollisionTree.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstancePhysics.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/RunnerSettings.h"
#include "layers/Layers.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/values/Array.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableAccess.h"

int32_t LastInstanceId = 0;

void Instance_SetLastId(int32_t id) { LastInstanceId = id; }

// The counter moves before it is read: after Instance_SetLastId(100000) the next id is 100001, and
// the value set is not itself handed out.
int32_t Instance_TakeNextId() { return ++LastInstanceId; }

namespace {

// An object that takes no part in collisions itself still does when an ancestor does.
void InheritCollisionParticipation(CObjectClass* object) {
    // An object that already has one of these bits needs no walk. Otherwise the nearest ancestor
    // with one decides, and the mark goes on the object, so that it holds for its other instances
    // too.
    if (!object || (object->flags & OBJECT_FLAGS_COLLIDES)) return;
    for (const CObjectClass* ancestor = object->parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->flags & OBJECT_FLAGS_COLLIDES) {
            object->flags |= OBJECT_FLAG_COLLISION_INHERITED;
            return;
        }
    }
}

// The struct's members are written between the two events: they replace what PreCreate set under
// the same names, and Create can already read them. INSTANCE_FLAG_CREATED is set only once Create
// has returned, so code running inside either event still finds a new instance without it.
void RunCreationEvents(CInstance* instance, TVObjectBase* variables) {
    Event_Perform(instance, instance, EVENT_PRECREATE, 0);
    Instance_CopyObjectMembers(instance, variables);
    Event_Perform(instance, instance, EVENT_CREATE, 0);
    instance->instanceFlags |= INSTANCE_FLAG_CREATED;
}

// The method again, bound to the instance.
void BindMethodTo(RValue* method, CInstance* instance) {
    auto* ref = static_cast<CScriptRef*>(method->object);
    ref->boundSelf.kind = VALUE_OBJECT;
    ref->boundSelf.object = instance;
    // The method object now refers to the instance, and the collector has to be told of a
    // reference stored directly in a field.
    GC_WriteBarrier(ref, instance);
}

}  // namespace

void CRoom::AddExistingInstance(CInstance* instance) {
    // With the garbage collector on, the room's instances are held in the global container;
    // Instance_Release and CRoom::UnlinkInstance are the places that take them out again.
    if (g_RunnerSettings.garbageCollectorEnabled) GC_AddToGlobalContainer(instance);
    activeList.Append(instance);
    Instance_AddToIdMap(instance);
    // Comes before Collision_AddInstance, so that the object's inherited mark is already set when
    // the instance is handed to collision.
    InheritCollisionParticipation(instance->object);
    Collision_AddInstance(instance);
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex) {
    auto* instance = new CInstance(x, y, Instance_TakeNextId(), objectIndex, true);
    Instance_CreatePhysicsBody(instance, this);
    AddExistingInstance(instance);
    if (Run_ManagedGuardHolds(instance))
        Error_Report("Unable to create managed object during draw or destroy event and before the rollback start "
                     "event. %s",
                     Run_Rollback.guard.message);
    return instance;
}

CInstance* CRoom::AddInstance(float x, float y, int32_t objectIndex) {
    CInstance* instance = CreateInstance(x, y, objectIndex);
    Layer_AddInstance(this, instance);
    return instance;
}

CInstance* CRoom::AddInstanceAtDepth(float x, float y, float depth, int32_t objectIndex) {
    CInstance* instance = CreateInstance(x, y, objectIndex);
    // Layer_AddInstance is given no depth, so the wanted one must be in the instance before the
    // call.
    instance->depth = depth;
    Layer_AddInstance(this, instance);
    return instance;
}

CInstance* CRoom::AddInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex) {
    CInstance* instance = CreateInstance(x, y, objectIndex);
    Layer_AddInstanceToLayer(this, layer, instance);
    return instance;
}

namespace {

// The create commands' common start: a room and an object to make an instance of.
bool CanCreate(int32_t objectIndex) {
    // Without a room the command fails silently; only an unknown object is reported as an error.
    if (!Run_Room) return false;
    if (Object_Exists(objectIndex)) return true;
    Error_Report("Creating instance for non-existing object: %d", objectIndex);
    return false;
}

// The create commands' common end: the owning sequence, then the creation events.
CInstance* FinishCreation(CInstance* instance, TVObjectBase* sequenceInstance, TVObjectBase* variables) {
    // The sequence is attached before the events run, so that PreCreate and Create already find
    // the instance owned by it.
    if (sequenceInstance) {
        instance->instanceFlags |= INSTANCE_FLAGS_SEQUENCE;
        instance->sequenceInstance = sequenceInstance;
        GC_WriteBarrier(instance, sequenceInstance);
    }
    RunCreationEvents(instance, variables);
    return instance;
}

}  // namespace

CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, float depth,
                                       TVObjectBase* sequenceInstance, TVObjectBase* variables) {
    if (!CanCreate(objectIndex)) return nullptr;
    return FinishCreation(Run_Room->AddInstanceAtDepth(x, y, depth, objectIndex), sequenceInstance, variables);
}

CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       TVObjectBase* sequenceInstance, TVObjectBase* variables) {
    if (!CanCreate(objectIndex)) return nullptr;
    // The layer is looked up before anything is built, so a failed lookup uses up no id and leaves
    // no half-made instance in the room.
    CLayer* layer = Layer_FindByID(Run_Room, layerId);
    if (!layer) {
        g_DebugConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreation(Run_Room->AddInstanceOnLayer(x, y, layer, objectIndex), sequenceInstance, variables);
}

CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                             TVObjectBase* sequenceInstance, TVObjectBase* variables) {
    if (!CanCreate(objectIndex)) return nullptr;
    CLayer* layer = Layer_FindByName(Run_Room, layerName);
    if (!layer) {
        Error_Report("instance_create_layer :: specified layer \"%s\" does not exist", layerName);
        return nullptr;
    }
    return FinishCreation(Run_Room->AddInstanceOnLayer(x, y, layer, objectIndex), sequenceInstance, variables);
}

void Instance_CopyObjectMembers(CInstance* instance, TVObjectBase* variables) {
    // A null struct, or one that never got a member map, has nothing to copy; Command_InstanceCopy
    // relies on this when it passes null.
    if (!variables || !variables->members) return;
    variables->members->ForEach([&](TVObjectBase::MemberMap::Element& element) {
        RValue* value = element.value;
        // True only for a method whose bound self is this very struct. Plain values, unbound
        // methods and methods bound to something else go into the instance as they are.
        const bool boundToStruct = Value_Kind(value) == VALUE_OBJECT && value->object &&
                                   value->object->objectKind == OBJECT_KIND_METHOD &&
                                   static_cast<CScriptRef*>(value->object)->boundSelf.kind == VALUE_OBJECT &&
                                   static_cast<CScriptRef*>(value->object)->boundSelf.object == variables;
        if (!boundToStruct) {
            Variable_SetValue(instance, element.key, ARRAY_NO_INDEX, value);
            return;
        }
        // The instance gets a new method made from the same compiled function with itself as self.
        // The local value holds it only until the member is written, and is then destroyed.
        RValue method;
        Value_InitUnset(&method);
        VM_MakeMethod(&method, static_cast<CScriptRef*>(value->object)->compiledFunction, instance);
        Variable_SetValue(instance, element.key, ARRAY_NO_INDEX, &method);
        Value_Destroy(&method);
        BindMethodTo(value, instance);
    });
}

// Takes over the source's state, its id included, so a caller that wants a separate instance must
// put its own id back. With joinLists false the object pointer is still copied, but the instance
// does not enter the object's list.
void CInstance::CopyFrom(const CInstance* source, bool joinLists) {
    // Must come first: further down the object pointer is overwritten, and with it the way to the
    // object this instance belonged to.
    LeaveObject();
    cachedFrameCount = -1;
    id = source->id;
    spriteIndex = source->spriteIndex;
    imageIndex = source->imageIndex;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xStart = source->xStart;
    yStart = source->yStart;
    xPrevious = source->xPrevious;
    yPrevious = source->yPrevious;
    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;
    objectIndex = source->objectIndex;
    object = source->object;
    if (object && joinLists) object->AddInstance(this);
    for (int i = 0; i < 12; ++i) alarm[i] = source->alarm[i];
    {
        // Script variables live in the slots and in the member map.
        GCOwnerScope owner(this);
        // The smaller slot count bounds the loop: with 4 slots here and 6 in the source, only
        // slots 0 to 3 are assigned.
        for (uint32_t i = 0; i < slotCount && i < source->slotCount; ++i) Value_Assign(&slots[i], &source->slots[i]);
        if (source->members) {
            source->members->ForEach([this](MemberMap::Element& element) {
                // Members the source lacks are not removed here; those it has are added or
                // overwritten.
                Value_Assign(GetOrAddMember(element.key), element.value);
            });
        }
    }
    instanceFlags = source->instanceFlags;
    // The dirty flag came over with the other flags, but the source's place in the update queue
    // did not, so this instance has to be queued itself.
    if (instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) QueueCollisionUpdate();
    CopyMotionFrom(*source);
    creationCode = source->creationCode;
    preCreateCode = source->preCreateCode;
    CopySkeletonFrom(*source);
    layer = source->layer;
}

CInstance* Command_InstanceCopy(CInstance* source, bool performEvents) {
    if (!Run_Room) return nullptr;
    auto* instance = new CInstance(source->x, source->y, Instance_TakeNextId(), source->objectIndex, false);
    // CopyFrom overwrites the id with the source's. The new one is kept here and restored before
    // AddExistingInstance, which would otherwise enter the copy in the id map under the source's
    // id.
    const int32_t newId = instance->id;
    instance->CopyFrom(source, true);
    instance->id = newId;
    // The copy is a new live instance: it is on no layer, and none of the source's destruction or
    // pending list changes (a copy made in a Destroy event, say) carries over to it.
    instance->instanceFlags &= ~(INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROYING |
                                 INSTANCE_FLAG_OBJECT_CHANGE | INSTANCE_FLAG_IN_DEACTIVATED_LIST);
    Run_Room->AddExistingInstance(instance);
    Layer_AddInstance(Run_Room, instance);
    // Without events the copy keeps INSTANCE_FLAG_CREATED as the source had it, since the mask
    // above leaves that bit alone.
    if (performEvents) RunCreationEvents(instance, nullptr);
    return instance;
}
