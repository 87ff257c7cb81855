/*
 * Resolves a target number to the instances it names. Keywords are settled first, numbers from
 * INSTANCE_ID_FIRST up go to the id map, and the rest are object indices handed to the functions
 * in Instance_Lists. Instance_FindFirstOfObject passes over instances that are not live, except
 * for self and other, while Instance_VisitTarget offers them whatever their flags and also
 * searches the deferred lists. Instance_FirstOfTarget is that second walk, stopped at its first
 * object.
 */
#include "runtime/instances/InstanceLists.h"

#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"

namespace {
void NoRoom(InstanceVisitor, void*) {}
bool NoObject(int32_t, InstanceVisitor, void*) { return false; }
bool NoAncestry(const CInstance*, int32_t) { return false; }

// The walk runs on to its end, so the test on first keeps later instances from replacing the
// earliest live one.
void TakeFirstLive(CInstance* instance, void* context) {
    auto* first = static_cast<CInstance**>(context);
    if (!*first && Instance_IsLive(instance)) *first = instance;
}
}  // namespace

InstanceLists Instance_Lists = {NoRoom, NoObject, NoAncestry};

TVObjectBase* Instance_FindFirstOfObject(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    CInstance* first = nullptr;
    switch (target) {
    case INSTANCE_TARGET_SELF: return self;
    case INSTANCE_TARGET_OTHER: return other;
    case INSTANCE_TARGET_ALL: Instance_Lists.visitRoomActive(TakeFirstLive, &first); return first;
    default: break;
    }
    if (target >= INSTANCE_ID_FIRST) {
        CInstance* instance = Instance_FindById(target);
        return instance && Instance_IsLive(instance) ? instance : nullptr;
    }
    // A negative target not handled above, such as -5, leaves first null.
    if (target >= 0) Instance_Lists.visitObject(target, TakeFirstLive, &first);
    return first;
}

namespace {
// The list visitors cannot stop a walk; once the target visitor asked to stop, the rest is passed
// over.
struct TargetWalk {
    TargetVisitor visit;
    void* context;
    bool stopped = false;

    void Offer(TVObjectBase* object) {
        if (!stopped && object) stopped = visit(object, context);
    }
};

void OfferInstance(CInstance* instance, void* context) { static_cast<TargetWalk*>(context)->Offer(instance); }

void OfferDeferred(TargetWalk& walk, const InstanceRefList& list, int32_t objectIndex, uint32_t requiredFlags) {
    for (int32_t i = 0; i < list.count && !walk.stopped; ++i) {
        CInstance* instance = list.items[i];
        // Required flags of 0 let every listed instance through to the object test.
        if ((instance->instanceFlags & requiredFlags) == requiredFlags && Instance_Lists.isOfObject(instance, objectIndex))
            walk.Offer(instance);
    }
}

bool TakeAny(TVObjectBase* object, void* context) {
    *static_cast<TVObjectBase**>(context) = object;
    return true;
}
}  // namespace

void Instance_VisitTarget(TVObjectBase* self, TVObjectBase* other, int32_t target, TargetVisitor visit, void* context) {
    TargetWalk walk{visit, context};
    switch (target) {
    case INSTANCE_TARGET_SELF: walk.Offer(self); return;
    case INSTANCE_TARGET_OTHER: walk.Offer(other); return;
    case INSTANCE_TARGET_GLOBAL: walk.Offer(g_GlobalObject); return;
    case INSTANCE_TARGET_ALL: Instance_Lists.visitRoomActive(OfferInstance, &walk); return;
    default: break;
    }
    if (target >= INSTANCE_ID_FIRST) {
        walk.Offer(Instance_FindById(target));
        return;
    }
    // An unknown object index ends the walk before the deferred lists are searched.
    if (target < 0 || !Instance_Lists.visitObject(target, OfferInstance, &walk)) return;
    // Nothing filters repeats: an instance met in the object's list and again in a deferred one is
    // offered twice, so a visitor has to allow for that.
    OfferDeferred(walk, ObjectChangeList, target, 0);
    OfferDeferred(walk, ActivationChangeList, target, INSTANCE_FLAG_IN_DEACTIVATED_LIST);
}

TVObjectBase* Instance_FirstOfTarget(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    TVObjectBase* first = nullptr;
    Instance_VisitTarget(self, other, target, TakeAny, &first);
    return first;
}
