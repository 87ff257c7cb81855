/*
 * Ends instances in two stages: Destroy runs the events and only marks the instance, and
 * RemoveDestroyedInstances later takes the marked ones out of the room's two lists. Until that
 * sweep a destroyed instance is still linked, so code walking the lists has to check its flags.
 * The flag and Instance_DestroyedCount must change together, because the sweep does nothing while
 * the count is 0.
 */
#include "core/collision/CollisionTree.h"
#include "core/objects/Event.h"
#include "layers/Layers.h"
#include "core/objects/EventDispatch.h"
#include "core/instances/InstanceCommands.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "core/startup/RunnerSettings.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceIdMap.h"

uint8_t InstanceListChangeMarks[2] = {0, 0};
int32_t Instance_DestroyedCount = 0;

void CInstance::DestroyWithEvent() { Destroy(true); }

void CInstance::DestroyWithoutEvent() { Destroy(false); }

void CInstance::Destroy(bool destroyEvent) {
    // Destroying the instance again, for instance from its own Destroy or CleanUp event, ends
    // here, so the events do not run twice and it is counted once.
    if (instanceFlags & INSTANCE_FLAG_DESTROYING) return;
    instanceFlags |= INSTANCE_FLAG_DESTROYING;
    if (destroyEvent) Event_Perform(this, this, EVENT_DESTROY, 0);
    Event_Perform(this, this, EVENT_CLEANUP, 0);
    instanceFlags |= INSTANCE_FLAG_DESTROYED;
    ++Instance_DestroyedCount;
    InstanceListChangeMarks[(instanceFlags & INSTANCE_FLAG_DEACTIVATED) ? 1 : 0] = 1;
}

void Instance_Release(CInstance* instance) {
    instance->Unlink();
    if (g_RunnerSettings.garbageCollectorEnabled) {
        GC_RemoveFromGlobalContainer(instance);
    } else {
        instance->Free(false);
    }
}

void CRoom::RemoveInstance(CInstance* instance, bool drop) {
    Layer_RemoveInstance(this, instance);
    Instance_RemoveFromIdMap(instance);
    // With the collector on and drop false, the instance is unlinked but stays in the global
    // container.
    if (!drop && g_RunnerSettings.garbageCollectorEnabled) {
        instance->Unlink();
        return;
    }
    Instance_Release(instance);
}

void CRoom::RemoveDestroyedInstances(bool /*includeCurrentFrame*/) {
    // Every destruction is counted: with none since the last sweep there is nothing to unlink.
    if (Instance_DestroyedCount == 0) return;
    // Past this many, one rebuild costs less than taking each instance out of the tree.
    constexpr int32_t kRebuildAbove = 250;
    // Exactly 250 destroyed instances are still taken out one by one; 251 cause a rebuild.
    const bool rebuild = Instance_DestroyedCount > kRebuildAbove;
    if (rebuild) Collision_DropTree();
    for (InstanceLinkList* list : {&activeList, &deactivatedList}) {
        for (CInstance* instance = list->head; instance;) {
            // Read before the removal, which unlinks the instance and, without the collector,
            // frees it.
            CInstance* next = instance->roomLink.next;
            if (instance->instanceFlags & INSTANCE_FLAG_DESTROYED) RemoveInstance(instance, true);
            instance = next;
        }
    }
    if (rebuild) Collision_RebuildTree(false);
    Instance_DestroyedCount = 0;
}

void CRoom::UnlinkInstance(CInstance* instance) {
    if (instance->roomLink.list == &activeList || instance->roomLink.list == &deactivatedList)
        instance->roomLink.list->Remove(instance);
    if (g_RunnerSettings.garbageCollectorEnabled) GC_RemoveFromGlobalContainer(instance);
}

void CRoom::DetachInstance(CInstance* instance) {
    if (instance->roomLink.list == &activeList || instance->roomLink.list == &deactivatedList)
        instance->roomLink.list->Remove(instance);
    Instance_RemoveFromIdMap(instance);
    if (instance->object) instance->object->RemoveInstance(instance);
}
