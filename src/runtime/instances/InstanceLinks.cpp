// How an instance joins and leaves the runner's lists and resources. Collision index, physics
// bodies and skeletons join these functions as they are built.
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/instances/MovingInstances.h"

namespace {
void KeepIndexOnly(CInstance*, bool) {}
void NoObjectToLeave(CInstance* instance) { instance->object = instance->previousObject = nullptr; }
}  // namespace

// The methods below call these hooks without a null test, so each entry has a callable default:
// binding keeps only the index, and leaving just clears both object pointers.
InstanceObjectHooks Instance_ObjectHooks = {KeepIndexOnly, NoObjectToLeave};
InstancePhysicsHooks Instance_PhysicsHooks = {[](CInstance*) {}};
InstanceSkeletonHooks Instance_SkeletonHooks = {[](CSkeletonInstance*) {}};
InstanceCollisionHooks Instance_CollisionHooks = {[](CInstance*) {}, [](CInstance*) {}};

void CInstance::SetObjectIndex(int32_t index, bool joinLists) {
    objectIndex = index;
    // The new index is already stored when the old object is left, so a leave hook has to go by
    // the object pointer and not by objectIndex.
    if (object) LeaveObject();
    if (objectIndex == -1) objectIndex = 0;
    Instance_ObjectHooks.bind(this, joinLists);
}

// The link and slot steps test membership first, so a repeated call passes over them, while the
// collision hook runs every time. The id map entry is not dropped here.
void CInstance::Unlink() {
    Instance_RemoveFromDeferredLists(this);
    if (object || previousObject) LeaveObject();
    if (withLink.list) withLink.list->Remove(this);
    if (roomLink.list) roomLink.list->Remove(this);
    if (movingSlot_ >= 0) Instance_Moving.Remove(this);
    RemoveFromCollision();
}

void CInstance::LeaveObject() { Instance_ObjectHooks.leave(this); }

void CInstance::ReleasePhysicsLink() {
    // The hook runs while physicsObject is still set, and clearing it afterwards turns a second
    // call into a no-op.
    if (physicsObject) Instance_PhysicsHooks.release(this);
    physicsObject = nullptr;
}

void CInstance::ReleaseSkeleton() {
    if (skeleton_) Instance_SkeletonHooks.release(skeleton_);
    skeleton_ = nullptr;
}

void CInstance::QueueCollisionUpdate() { Instance_CollisionHooks.queueUpdate(this); }

void CInstance::RemoveFromCollision() { Instance_CollisionHooks.remove(this); }

void Instance_RemoveFromDeferredLists(CInstance* instance) {
    ObjectChangeList.Remove(instance);
    ActivationChangeList.Remove(instance);
    DepthChangeList.Remove(instance);
}
