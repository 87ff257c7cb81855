/*
 * Walks the instances that a target value stands for. Init chooses a state from the target, Next
 * gives the current candidate and Advance steps past it, so a loop calls Init once and then Next
 * and Advance in turn until Next gives null. For an object, Next itself changes from the object's
 * list to the two deferred lists, starting each at position 0.
 */
#include "core/instances/InstanceIterator.h"

#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"

namespace {

constexpr int32_t kSelf = -1;
constexpr int32_t kOther = -2;
constexpr int32_t kAll = -3;
constexpr int32_t kGlobal = -5;

}  // namespace

InstanceIterator& InstanceIterator::Init(int32_t target, TVObjectBase* self, TVObjectBase* other) {
    *this = InstanceIterator();
    target_ = target;
    switch (target) {
    case kSelf:
    case kOther:
    case kGlobal:
        state_ = kSingle;
        single_ = target == kSelf ? self : target == kOther ? other : g_GlobalObject;
        break;
    case kAll:
        state_ = kRoomActive;
        roomCursor_ = Run_Room ? Run_Room->activeList.head : nullptr;
        break;
    default:
        // A number that is neither an instance id nor a known object leaves the state at kEnded
        // from the reset, so Next gives null at once.
        if (target >= INSTANCE_ID_FIRST) {
            state_ = kSingle;
            single_ = Instance_FindById(target);
        } else if (CObjectClass* object = Object_FindByIndex(target)) {
            state_ = kObjectList;
            node_ = object->descendantInstances.head;
        }
        break;
    }
    return *this;
}

TVObjectBase* InstanceIterator::Next() {
    switch (state_) {
    case kSingle: return single_;
    case kRoomActive: return roomCursor_;
    case kObjectList:
        if (node_ && node_->value) return node_->value;
        state_ = kObjectChanges;
        position_ = 0;
        [[fallthrough]];
    case kObjectChanges:
        if (CInstance* found = FindDeferred(ObjectChangeList, 0)) return found;
        state_ = kActivationChanges;
        position_ = 0;
        [[fallthrough]];
    case kActivationChanges:
        if (CInstance* found = FindDeferred(ActivationChangeList, INSTANCE_FLAG_IN_DEACTIVATED_LIST)) return found;
        state_ = kEnded;
        return nullptr;
    default: return nullptr;
    }
}

void InstanceIterator::Advance() {
    switch (state_) {
    case kSingle: single_ = nullptr; break;
    // The link is read only now, after the caller has dealt with the instance, so one linked
    // behind it meanwhile is visited too.
    case kRoomActive: roomCursor_ = roomCursor_ ? roomCursor_->roomLink.next : nullptr; break;
    case kObjectList: node_ = node_ ? node_->next : nullptr; break;
    case kObjectChanges:
    case kActivationChanges: ++position_; break;
    default: break;
    }
}

CInstance* InstanceIterator::FindDeferred(const InstanceRefList& list, uint32_t requiredFlags) {
    // The position stays on the entry found, so a repeated Next gives the same instance until
    // Advance moves on. With requiredFlags 0 the flag test passes for every entry.
    for (; position_ < list.count; ++position_) {
        CInstance* instance = list.items[position_];
        if ((instance->instanceFlags & requiredFlags) == requiredFlags && Instance_Lists.isOfObject(instance, target_))
            return instance;
    }
    return nullptr;
}
