#pragma once

#include "runtime/instances/InstanceLists.h"

#include <cstdint>
#include <vector>

class CInstance;
struct TVObjectBase;

// A walk over instances that is fixed when it begins: it holds their ids and yields each one that
// still exists when the walk reaches it. Events that run during the walk may destroy, create,
// change or re-parent instances without the walk losing its place or reaching freed memory, and
// instances made during the walk are not visited.
class InstanceWalk {
public:
    // The instances that a target names, in the target iterator's order; self, other or an id
    // that names no instance gives an empty walk.
    static InstanceWalk OfTarget(int32_t target, TVObjectBase* self, TVObjectBase* other);
    // The running room's live instances (Room_GetActiveInstances).
    static InstanceWalk OfActive();
    // The running room's deactivated instances (Room_GetDeactivatedInstances).
    static InstanceWalk OfDeactivated();
    // The running room's active list as it stands, whatever the flags of its instances.
    static InstanceWalk OfActiveList();

    // The next instance of the walk that still exists; null at the end.
    CInstance* Next();

private:
    void Add(int32_t id);
    static void AddTo(CInstance* instance, void* walk);

    // The first id is held inline, so that the frequent walk over self alone allocates nothing.
    int32_t first_ = 0;
    std::vector<int32_t> rest_;
    size_t count_ = 0;
    size_t position_ = 0;
};

// Visit the running room's live instances: the active list, then, while activations and
// deactivations of the step still wait, the instances of the deactivated list that are live again.
void Room_GetActiveInstances(InstanceVisitor visit, void* context);
// Visit the running room's deactivated instances (deactivated, neither destroyed nor held back):
// while activations and deactivations of the step still wait, first those that still sit in the
// active list, then the deactivated list.
void Room_GetDeactivatedInstances(InstanceVisitor visit, void* context);
