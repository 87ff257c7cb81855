// How an instance joins and leaves the runner's lists and resources. The with-iteration list is
// the only one that exists so far; objects, the collision index, the deferred-change lists,
// physics bodies and skeletons join these functions as they are built.
#include "runtime/Instance.h"

void CInstance::SetObjectIndex(int32_t index, bool /*joinLists*/) { objectIndex = index < 0 ? 0 : index; }

void CInstance::Unlink() {
    if (withLink.list) withLink.list->Remove(this);
}

void CInstance::LeaveObject() { object = nullptr; }

void CInstance::ReleasePhysicsLink() { physicsObject = nullptr; }

void CInstance::ReleaseSkeleton() { skeleton = nullptr; }

void CInstance::QueueCollisionUpdate() {}

void Instance_RemoveFromDeferredLists(CInstance* /*instance*/) {}
