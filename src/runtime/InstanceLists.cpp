/*
 * Finds the first live instance that a script target names. Special targets, instance ids and
 * object indices share one integer, so the special values are tested first, then the id range,
 * then object indices. Room and object walks go through the replaceable functions in
 * Instance_Lists.
 */
#include "runtime/InstanceLists.h"

#include "runtime/InstanceIdMap.h"

namespace {
void NoRoom(InstanceVisitor, void*) {}
bool NoObject(int32_t, InstanceVisitor, void*) { return false; }
bool NoAncestry(const CInstance*, int32_t) { return false; }

// The walk has no way to stop early, so later instances are visited but leave the first hit in
// place.
void TakeFirstLive(CInstance* instance, void* context) {
    auto* first = static_cast<CInstance**>(context);
    if (!*first && Instance_IsLive(instance)) *first = instance;
}
}  // namespace

// With these initial functions each walk visits nothing, and such searches return null.
InstanceLists Instance_Lists = {NoRoom, NoObject, NoAncestry};

TVObjectBase* Instance_FindFirstOfObject(TVObjectBase* self, TVObjectBase* other, int32_t target) {
    CInstance* first = nullptr;
    switch (target) {
    // Self and other are returned as given, with no live check, so they may be null.
    case INSTANCE_TARGET_SELF: return self;
    case INSTANCE_TARGET_OTHER: return other;
    case INSTANCE_TARGET_ALL: Instance_Lists.visitRoomActive(TakeFirstLive, &first); return first;
    default: break;
    }
    if (target >= INSTANCE_ID_FIRST) {
        CInstance* instance = Instance_FindById(target);
        return instance && Instance_IsLive(instance) ? instance : nullptr;
    }
    // Any other negative target falls through and returns null.
    if (target >= 0) Instance_Lists.visitObject(target, TakeFirstLive, &first);
    return first;
}
