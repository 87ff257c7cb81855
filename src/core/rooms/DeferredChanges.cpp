#include "core/rooms/DeferredChanges.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"

void Run_ApplyActivationChanges() {
    if (ActivationChangeList.count == 0) return;
    if (Run_Room) Run_Room->UpdateActiveLists();
    ActivationChangeList.Clear();
}

void Run_ApplyDeferredChanges() {
    Run_ApplyActivationChanges();
    for (int32_t i = 0; i < ObjectChangeList.count; ++i) {
        CInstance* instance = ObjectChangeList.items[i];
        instance->ApplyObjectChange();
        instance->instanceFlags &= ~INSTANCE_FLAG_OBJECT_CHANGE;
    }
    ObjectChangeList.Clear();
    // Layers take the depth changes once they exist; until then there is nothing to move.
    DepthChangeList.Clear();
}

void Run_ClearDeferredLists() {
    ObjectChangeList.Clear();
    DepthChangeList.Clear();
}
