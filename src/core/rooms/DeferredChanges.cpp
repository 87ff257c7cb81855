/*
 * Applies the activation, object and depth changes that were queued in lists, in that order, and
 * empties each list afterwards.
 */
#include "core/rooms/DeferredChanges.h"

#include "audio/ogg/OggAudio.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/Layers.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"
#include "simulation/particles/ParticleSystem.h"

void Run_ApplyActivationChanges() {
    if (ActivationChangeList.count == 0) return;
    // The room's lists are updated before the layers are told of the change; without a room the
    // queued changes are dropped.
    if (Run_Room) {
        Run_Room->UpdateActiveLists();
        for (int32_t i = 0; i < ActivationChangeList.count; ++i)
            Layer_InstanceActivationChanged(Run_Room, ActivationChangeList.items[i]);
    }
    ActivationChangeList.Clear();
}

void Run_ApplyDeferredChanges() {
    Run_ApplyActivationChanges();
    // The count is read on each round, so a change queued by an earlier one is applied before the
    // list is cleared.
    for (int32_t i = 0; i < ObjectChangeList.count; ++i) {
        CInstance* instance = ObjectChangeList.items[i];
        instance->ApplyObjectChange();
        instance->instanceFlags &= ~INSTANCE_FLAG_OBJECT_CHANGE;
    }
    ObjectChangeList.Clear();
    for (int32_t i = 0; i < DepthChangeList.count; ++i) Layer_InstanceDepthChanged(Run_Room, DepthChangeList.items[i]);
    DepthChangeList.Clear();
    // Streams whose thread could not start are serviced here, several times a frame.
    Audio_OggMainThreadPoll();
    ParticleSystem_ApplyDepth();
}

void Run_ClearDeferredLists() {
    ObjectChangeList.Clear();
    DepthChangeList.Clear();
}
