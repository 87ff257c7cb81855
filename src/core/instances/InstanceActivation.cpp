#include "core/instances/InstanceCommands.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"

namespace {

// An instance that changes its deactivated flag changes both of the room's lists.
void MarkListsChanged() { InstanceListChangeMarks[0] = InstanceListChangeMarks[1] = 1; }

}  // namespace

void CInstance::Deactivate() {
    if (!(instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST)) ActivationChangeList.Add(this);
    const uint32_t old = instanceFlags;
    instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    if (instanceFlags != old) MarkListsChanged();
}

void CInstance::Activate() {
    if (instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST) ActivationChangeList.Add(this);
    if (!(instanceFlags & INSTANCE_FLAG_DEACTIVATED)) return;
    QueueCollisionUpdate();
    instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    MarkListsChanged();
}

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
