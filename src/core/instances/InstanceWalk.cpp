/*
 * Gathers the ids of a set of instances first and looks each one up again when its turn comes. The
 * static makers fill a walk either from the target iterator or by passing AddTo as the visitor to
 * the room's list functions, and Next then draws on the stored ids. The visitor functions are less
 * tolerant: they follow the room's links directly while the visitor runs.
 */
#include "core/instances/InstanceWalk.h"

#include "core/instances/InstanceIterator.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"

namespace {

bool IsDeactivated(const CInstance* instance) {
    // Compares the whole mask, so an instance that carries a second not-live flag beside the
    // deactivated one is left out.
    return (instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) == INSTANCE_FLAG_DEACTIVATED;
}

// The next link is read after the visit, so a visitor must not unlink or delete the instance it is
// given.
void VisitList(const InstanceLinkList& list, bool (*take)(const CInstance*), InstanceVisitor visit, void* context) {
    for (CInstance* instance = list.head; instance; instance = instance->roomLink.next)
        if (take(instance)) visit(instance, context);
}

}  // namespace

void Room_GetActiveInstances(InstanceVisitor visit, void* context) {
    if (!Run_Room) return;
    VisitList(Run_Room->activeList, Instance_IsLive, visit, context);
    if (ActivationChangeList.count > 0) VisitList(Run_Room->deactivatedList, Instance_IsLive, visit, context);
}

void Room_GetDeactivatedInstances(InstanceVisitor visit, void* context) {
    if (!Run_Room) return;
    if (ActivationChangeList.count > 0) VisitList(Run_Room->activeList, IsDeactivated, visit, context);
    VisitList(Run_Room->deactivatedList, IsDeactivated, visit, context);
}

InstanceWalk InstanceWalk::OfTarget(int32_t target, TVObjectBase* self, TVObjectBase* other) {
    InstanceWalk walk;
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    // The iterator can yield structs, which have no instance id to store.
    for (TVObjectBase* candidate; (candidate = iterator.Next()); iterator.Advance())
        if (TVObjectBase::IsInstance(candidate)) walk.Add(static_cast<CInstance*>(candidate)->id);
    return walk;
}

InstanceWalk InstanceWalk::OfActive() {
    InstanceWalk walk;
    Room_GetActiveInstances(AddTo, &walk);
    return walk;
}

InstanceWalk InstanceWalk::OfDeactivated() {
    InstanceWalk walk;
    Room_GetDeactivatedInstances(AddTo, &walk);
    return walk;
}

InstanceWalk InstanceWalk::OfActiveList() {
    InstanceWalk walk;
    if (Run_Room) VisitList(Run_Room->activeList, [](const CInstance*) { return true; }, AddTo, &walk);
    return walk;
}

void InstanceWalk::Add(int32_t id) {
    // Ids 10, 11 and 12 leave first_ at 10 and rest_ holding 11 and 12, hence the index at - 1 in
    // Next.
    if (count_++ == 0)
        first_ = id;
    else
        rest_.push_back(id);
}

void InstanceWalk::AddTo(CInstance* instance, void* walk) { static_cast<InstanceWalk*>(walk)->Add(instance->id); }

CInstance* InstanceWalk::Next() {
    while (position_ < count_) {
        // The position moves on before the lookup, so an id that is gone is passed over once and
        // not tried again.
        const size_t at = position_++;
        if (CInstance* instance = Instance_FindById(at == 0 ? first_ : rest_[at - 1])) return instance;
    }
    return nullptr;
}
