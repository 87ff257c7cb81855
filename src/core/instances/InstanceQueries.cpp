/*
 * Answers questions about the running room's instances: how many a target has, and which one is
 * nearest to or furthest from a point. Each query walks the active list for -3, or otherwise the
 * object's list, which includes its descendants, and skips instances that are not live. Only the
 * count also looks at the deferred lists, where changes of object and activation wait. Without a
 * room the count is 0 and the searches give null.
 */
#include "core/instances/InstanceQueries.h"

#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"

#include <cfloat>

namespace {

constexpr int32_t kAll = -3;

int32_t CountDeferred(const InstanceRefList& list, int32_t objectIndex, uint32_t requiredFlags) {
    int32_t count = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const CInstance* instance = list.items[i];
        if ((instance->instanceFlags & requiredFlags) == requiredFlags && Instance_IsLive(instance) &&
            Instance_Lists.isOfObject(instance, objectIndex))
            ++count;
    }
    return count;
}

// The squared distance in single precision; `better` says whether a measure beats the best so far.
template <typename Better>
CInstance* FindByDistance(float x, float y, int32_t target, float start, Better better) {
    // An instance id is not searched for here, so both distance queries give null for one.
    if (!Run_Room || target >= INSTANCE_ID_FIRST) return nullptr;
    CInstance* best = nullptr;
    float bestMeasure = start;
    auto consider = [&](CInstance* instance) {
        if (!Instance_IsLive(instance)) return;
        const float dx = instance->x - x;
        const float dy = instance->y - y;
        const float measure = dx * dx + dy * dy;
        // Both callers compare strictly, so of several instances at the same distance the first
        // one met is kept.
        if (!better(measure, bestMeasure)) return;
        best = instance;
        bestMeasure = measure;
    };
    if (target == kAll) {
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            consider(instance);
    } else if (const CObjectClass* object = Object_FindByIndex(target)) {
        for (auto* node = object->descendantInstances.head; node; node = node->next) consider(node->value);
    }
    return best;
}

}  // namespace

int32_t Command_InstanceNumber(int32_t target) {
    if (!Run_Room) return 0;
    int32_t count = 0;
    if (target == kAll) {
        for (const CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            count += Instance_IsLive(instance);
        return count;
    }
    if (target >= INSTANCE_ID_FIRST) {
        const CInstance* instance = Instance_FindById(target);
        return instance && Instance_IsLive(instance) ? 1 : 0;
    }
    const CObjectClass* object = Object_FindByIndex(target);
    if (!object) return 0;
    for (auto* node = object->descendantInstances.head; node; node = node->next)
        count += (node->value->instanceFlags & (INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_OBJECT_CHANGE)) == 0;
    return count + CountDeferred(ObjectChangeList, target, 0) +
           CountDeferred(ActivationChangeList, target, INSTANCE_FLAG_IN_DEACTIVATED_LIST);
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target) {
    return FindByDistance(x, y, target, FLT_MAX, [](float measure, float best) { return measure < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) {
    // Squared distances are never negative, so starting from -1 lets even an instance exactly on
    // the point, with measure 0, be found.
    return FindByDistance(x, y, target, -1.0f, [](float measure, float best) { return measure > best; });
}

float Instance_GetDepth(const TVObjectBase* self) {
    // A struct or the global object has no depth of its own; for those, and for null, the current
    // drawing depth is given.
    if (self && TVObjectBase::IsInstance(self)) return static_cast<const CInstance*>(self)->depth;
    return GR_Depth;
}
