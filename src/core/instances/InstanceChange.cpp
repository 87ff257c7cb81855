/*
 * Turns instances into instances of another object, and changes or destroys those under a point. A
 * change has two stages: QueueObjectChange gives the instance its new object and properties at
 * once, and ApplyObjectChange later moves it between the objects' instance lists.
 * Command_InstanceChange wraps the first stage in the destroy and create events when asked to, and
 * Command_PositionChange calls it for each live instance whose shape covers the point.
 */
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/datafile/GameData.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceWalk.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"

void CInstance::QueueObjectChange(int32_t newObjectIndex) {
    ObjectChangeList.Add(this);
    instanceFlags |= INSTANCE_FLAG_OBJECT_CHANGE;
    objectIndex = newObjectIndex;
    // The instance stays in the lists of the object it had when the first change was asked for.
    if (!previousObject) previousObject = object;
    // After changes from A to B to C with no apply between, previousObject is still A and object
    // is C, so ApplyObjectChange takes the instance from A's lists to C's and B never holds it.
    object = Object_FindByIndex(newObjectIndex);
    // With no such object the instance keeps its old mask, sprite and flags, but its object is now
    // null; ApplyObjectChange checks for that.
    if (!object) return;
    maskIndex = object->mask;
    if (!g_GameData.version2) depth = float(object->depth);
    // These three flags come wholly from the new object, so values set on the instance itself are
    // lost; the other flags carry over.
    uint32_t flags = instanceFlags & ~(INSTANCE_FLAG_SOLID | INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_PERSISTENT);
    if (object->flags & OBJECT_FLAG_SOLID) flags |= INSTANCE_FLAG_SOLID;
    if (object->flags & OBJECT_FLAG_VISIBLE) flags |= INSTANCE_FLAG_VISIBLE;
    if (object->flags & OBJECT_FLAG_PERSISTENT) flags |= INSTANCE_FLAG_PERSISTENT;
    // A new mask or sprite means a new shape, so the box must be measured again before the next
    // test.
    instanceFlags = flags | INSTANCE_FLAG_BBOX_DIRTY;
    spriteIndex = object->sprite;
    if (!g_GameData.version2) DepthChangeList.Add(this);
    QueueCollisionUpdate();
}

void CInstance::ApplyObjectChange() {
    // Object lists hold active instances only: one in the deactivated list joins its new object's
    // lists when it is activated.
    if (!(instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST)) {
        if (previousObject) previousObject->RemoveInstance(this);
        if (object) object->AddInstance(this);
    }
    // Cleared for deactivated instances too, so that the next change records its own starting
    // object.
    previousObject = nullptr;
}

void Command_InstanceChange(TVObjectBase* self, int32_t newObjectIndex, bool performEvents) {
    if (!Object_Exists(newObjectIndex)) {
        Error_Report("Asking to change into non-existing object: %d", newObjectIndex);
        return;
    }
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE) {
        Error_Report("not an instance");
        return;
    }
    auto* instance = static_cast<CInstance*>(self);
    // Changing to the object it already has runs no events and resets nothing, even with
    // performEvents set.
    if (instance->objectIndex == newObjectIndex) return;
    if (!performEvents) {
        instance->QueueObjectChange(newObjectIndex);
        return;
    }
    // Without this test, a change asked for by the destroy event of an instance under destruction
    // could run that event again.
    if (!(instance->instanceFlags & INSTANCE_FLAG_DESTROYING)) {
        Event_Perform(instance, instance, EVENT_DESTROY, 0);
        Event_Perform(instance, instance, EVENT_CLEANUP, 0);
    }
    // The order matters: destroy and cleanup run while the object is still the old one, precreate
    // and create once it is the new one.
    instance->QueueObjectChange(newObjectIndex);
    Event_Perform(instance, instance, EVENT_PRECREATE, 0);
    Event_Perform(instance, instance, EVENT_CREATE, 0);
}

namespace {

// Brings the box up to date and tests the point against the instance's shape, mask included.
bool CoversPoint(CInstance* instance, float x, float y) {
    if (!Instance_IsLive(instance)) return false;
    instance->UpdateBoundingBox(true);
    return instance->CollidePoint(x, y, true);
}

}  // namespace

void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents) {
    // Checked here as well as in Command_InstanceChange, so a bad index is reported once and not
    // for each instance under the point.
    if (!Object_Exists(objectIndex)) {
        Error_Report("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    InstanceWalk walk = InstanceWalk::OfActiveList();
    while (CInstance* instance = walk.Next())
        if (CoversPoint(instance, x, y)) Command_InstanceChange(instance, objectIndex, performEvents);
}

void Command_PositionDestroy(float x, float y) {
    InstanceWalk walk = InstanceWalk::OfActiveList();
    while (CInstance* instance = walk.Next())
        if (CoversPoint(instance, x, y)) instance->DestroyWithEvent();
}
