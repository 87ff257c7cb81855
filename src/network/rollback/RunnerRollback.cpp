/*
 * Keeps the runner's rollback flags and frame numbers, and defers the destruction of managed
 * instances until it can no longer be rolled back. Run_MarkPendingDestroy only flags an instance
 * with the current frame and remembers its event choice; Run_DestroyConfirmedInstances later
 * destroys those whose frame lies before the confirmed one. Both share the Run_Rollback record, so
 * the frame numbers must be kept up to date by the setters.
 */
#include "network/rollback/RunnerRollback.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"

#include <vector>

RunnerRollbackState Run_Rollback;

void Run_SetRollbackActive(bool active) { Run_Rollback.active = active; }

void Run_SetRollbackManaged(bool managed) {
    Run_Rollback.managed = managed;
    if (!managed) Run_Rollback.pendingRunsDestroyEvent.clear();
}

void Run_SetRollbackFrame(int64_t frame) { Run_Rollback.frame = frame; }

int64_t Run_GetRollbackFrame() { return Run_Rollback.frame; }

void Run_SetConfirmedFrame(int32_t frame) { Run_Rollback.confirmedFrame = frame; }

bool Run_ManagedGuardHolds(const CInstance* instance) {
    return Run_Rollback.guard.depth > 0 && instance && (instance->instanceFlags & INSTANCE_FLAG_MANAGED);
}

// Scopes nest: each remembers the message it replaces, and the depth keeps the guard up until the
// outermost scope ends.
ManagedObjectGuardScope::ManagedObjectGuardScope(const char* message) : previous_(Run_Rollback.guard.message) {
    ++Run_Rollback.guard.depth;
    Run_Rollback.guard.message = message;
}

ManagedObjectGuardScope::~ManagedObjectGuardScope() {
    --Run_Rollback.guard.depth;
    Run_Rollback.guard.message = previous_;
}

bool Run_MarkPendingDestroy(CInstance* instance, bool runDestroyEvent) {
    if (!Run_Rollback.managed || !(instance->instanceFlags & INSTANCE_FLAG_MANAGED)) return false;
    // A second request still counts as handled, but the first one's frame and event choice stay.
    if (instance->instanceFlags & INSTANCE_FLAG_ROLLBACK_DESTROYED) return true;
    instance->instanceFlags |= INSTANCE_FLAG_ROLLBACK_DESTROYED;
    // Frames beyond an int32 do not occur: a game would run for years at any rate.
    instance->rollbackDestroyFrame = int32_t(Run_Rollback.frame);
    Run_Rollback.pendingRunsDestroyEvent[instance->id] = runDestroyEvent;
    return true;
}

void Run_DestroyConfirmedInstances() {
    if (!Run_Room) return;
    // Collected first, because destroying instances inside the walk could change the list being
    // walked.
    std::vector<CInstance*> confirmed;
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        const uint32_t flags = instance->instanceFlags;
        if ((flags & INSTANCE_FLAG_ROLLBACK_DESTROYED) && !(flags & INSTANCE_FLAG_DESTROYED) &&
            instance->rollbackDestroyFrame < Run_Rollback.confirmedFrame) {
            confirmed.push_back(instance);
        }
    });
    for (CInstance* instance : confirmed) {
        instance->instanceFlags &= ~INSTANCE_FLAG_ROLLBACK_DESTROYED;
        // Without a remembered choice, as after managed mode was switched off, the Destroy event
        // runs.
        bool runEvent = true;
        const auto entry = Run_Rollback.pendingRunsDestroyEvent.find(instance->id);
        if (entry != Run_Rollback.pendingRunsDestroyEvent.end()) {
            runEvent = entry->second;
            Run_Rollback.pendingRunsDestroyEvent.erase(entry);
        }
        if (runEvent) {
            instance->DestroyWithEvent();
        } else {
            instance->DestroyWithoutEvent();
        }
    }
}
