#pragma once

#include "core/objects/ObjectClass.h"

#include <cstdint>

class CInstance;
struct InstanceRefList;
struct TVObjectBase;

// The cursor over what a target value names: -1 self, -2 other, -3 the running room's active
// list, -5 the global object, an instance id its instance, any other number an object's instances
// with its descendants', then those whose change into it, or whose activation, waits in the step's
// deferred lists. Next does not look at the flags of self, other, an instance named by id or a
// room or object list entry; callers skip what they must.
class InstanceIterator {
public:
    InstanceIterator& Init(int32_t target, TVObjectBase* self, TVObjectBase* other);
    // The current candidate, null at the end; does not move.
    TVObjectBase* Next();
    void Advance();

private:
    enum State : int32_t {
        kRoomActive = -2,
        kSingle = -1,
        kObjectList = 0,
        kObjectChanges = 1,
        kActivationChanges = 2,
        kEnded = 3,
    };

    // The first entry of the deferred list from the position on that belongs to the target.
    CInstance* FindDeferred(const InstanceRefList& list, uint32_t requiredFlags);

    CObjectClass::InstanceList::Node* node_ = nullptr;
    CInstance* roomCursor_ = nullptr;
    TVObjectBase* single_ = nullptr;
    int32_t target_ = 0;
    int32_t state_ = kEnded;
    int32_t position_ = 0;
};
