/*
 * Switches instances between active and deactivated, singly or by object, region or whole room.
 * The flag on the instance changes at once, while Deactivate and Activate also enter the instance
 * in ActivationChangeList when the list it stands in differs from the state asked for. The
 * commands pick their instances with an InstanceWalk and hand them to those two methods.
 * Activation by a command passes through ActivateIfDeactivated, which leaves destroyed instances
 * as they are.
 */
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceWalk.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "sprites/SpriteTable.h"

namespace {

// An instance that changes its deactivated flag changes both of the room's lists.
void MarkListsChanged() { InstanceListChangeMarks[0] = InstanceListChangeMarks[1] = 1; }

}  // namespace

void CInstance::Deactivate() {
    // Two flags are at work: this one tells which list holds the instance,
    // INSTANCE_FLAG_DEACTIVATED which state it is in. They differ between the request and the
    // move.
    if (!(instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST)) ActivationChangeList.Add(this);
    const uint32_t old = instanceFlags;
    instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    if (instanceFlags != old) MarkListsChanged();
}

void CInstance::Activate() {
    if (instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) ActivationChangeList.Add(this);
    // An instance deactivated and reactivated before it changed lists gets past this line without
    // a second entry above: its list flag was still clear.
    if (!(instanceFlags & INSTANCE_FLAG_DEACTIVATED)) return;
    QueueCollisionUpdate();
    instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    MarkListsChanged();
}

// Changes the flag without an entry in ActivationChangeList, unlike Deactivate and Activate; a
// call that asks for the present state does nothing.
void CInstance::SetDeactivated(bool deactivated) {
    const bool was = (instanceFlags & INSTANCE_FLAG_DEACTIVATED) != 0;
    if (was == deactivated) return;
    if (deactivated) {
        instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    } else {
        instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
        QueueCollisionUpdate();
    }
    MarkListsChanged();
}

namespace {

bool IsHeldOrDestroyed(const CInstance* instance) {
    return (instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED)) != 0;
}

// Null and objects of other kinds both give null, which ActivateIfDeactivated accepts.
CInstance* AsInstance(TVObjectBase* object) {
    return object && TVObjectBase::IsInstance(object) ? static_cast<CInstance*>(object) : nullptr;
}

// Activates an instance that is deactivated and neither destroyed nor held back.
void ActivateIfDeactivated(CInstance* instance) {
    if (instance && !IsHeldOrDestroyed(instance) && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED))
        instance->Activate();
}

// Outside when the boxes share no point; edges that touch count as overlapping.
bool BoxOutside(const CInstance* instance, const InstanceRegion& region) {
    return instance->bboxTop > region.bottom || region.top > instance->bboxBottom || instance->bboxLeft > region.right ||
           region.left > instance->bboxRight;
}

bool HasShape(const CInstance* instance) {
    return Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex);
}

}  // namespace

void Command_InstanceDeactivateAll(TVObjectBase* self, bool notMe) {
    InstanceWalk walk = InstanceWalk::OfActive();
    while (CInstance* instance = walk.Next()) instance->Deactivate();
    // The walk deactivates the caller too, so notMe brings it back afterwards. A caller that was
    // already deactivated before the command is activated as well.
    if (notMe) ActivateIfDeactivated(AsInstance(self));
}

void Command_InstanceDeactivateObject(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    InstanceWalk walk = InstanceWalk::OfTarget(target, self, other);
    while (CInstance* instance = walk.Next())
        if (Instance_IsLive(instance)) instance->Deactivate();
}

void Command_InstanceDeactivateRegion(TVObjectBase* self, const InstanceRegion& region, bool notMe) {
    InstanceWalk walk = InstanceWalk::OfActive();
    while (CInstance* instance = walk.Next()) {
        // The box may be out of date since the last move, and the region test reads its edges
        // directly.
        instance->UpdateBoundingBox(true);
        // With region.inside set, an overlapping box gives false != true and is deactivated; with
        // it clear, only a box wholly outside is.
        if (BoxOutside(instance, region) != region.inside) instance->Deactivate();
    }
    if (notMe) ActivateIfDeactivated(AsInstance(self));
}

void Command_InstanceActivateAll() {
    InstanceWalk walk = InstanceWalk::OfDeactivated();
    while (CInstance* instance = walk.Next()) ActivateIfDeactivated(instance);
}

void Command_InstanceActivateObject(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    switch (target) {
    case INSTANCE_TARGET_SELF: return ActivateIfDeactivated(AsInstance(self));
    case INSTANCE_TARGET_OTHER: return ActivateIfDeactivated(AsInstance(other));
    case INSTANCE_TARGET_ALL: return Command_InstanceActivateAll();
    default: break;
    }
    // Ids start at INSTANCE_ID_FIRST; a smaller target that is none of the cases above is taken as
    // an object index.
    if (target >= INSTANCE_ID_FIRST) return ActivateIfDeactivated(Instance_FindById(target));
    // Deactivated instances have left their objects' lists: their object chains say whose they are.
    InstanceWalk walk = InstanceWalk::OfDeactivated();
    while (CInstance* instance = walk.Next())
        if (Instance_Lists.isOfObject(instance, target)) ActivateIfDeactivated(instance);
}

void Command_InstanceActivateRegion(const InstanceRegion& region) {
    InstanceWalk walk = InstanceWalk::OfDeactivated();
    while (CInstance* instance = walk.Next()) {
        bool outside;
        if (HasShape(instance)) {
            instance->UpdateBoundingBox(true);
            outside = BoxOutside(instance, region);
        } else {
            // Without sprite or mask there is no box to measure, so the position stands in, and a
            // point on the region's edge counts as inside.
            outside = instance->y > region.bottom || region.top > instance->y || instance->x > region.right ||
                      instance->x < region.left;
        }
        if (outside != region.inside) ActivateIfDeactivated(instance);
    }
}
