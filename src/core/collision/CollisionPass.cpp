#include "core/collision/CollisionPass.h"

#include "core/collision/CollisionTree.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <vector>

CollisionPassStats Collision_Stats;

namespace {

// The pass number; an instance whose stamp equals it has queried in this pass already, so a pair
// it forms is seen from its side. Unsigned so that it wraps without harm.
uint32_t s_passNumber = 0;
std::vector<CollisionPair> s_pairs;
std::vector<CInstance*> s_setAside;

bool HasEventWith(const CInstance* instance, const CInstance* other) {
    return instance->object && instance->object->FindEvent(EVENT_COLLISION, other->objectIndex) != nullptr;
}

// An animated precise mask changes with the frame, so its instance queries again next step.
bool HasAnimatedPreciseMask(const CInstance* instance) {
    if (!(instance->instanceFlags & INSTANCE_FLAG_PRECISE)) return false;
    const CSprite* sprite = Sprite_Get(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex);
    return sprite && sprite->frameCount > 1;
}

void ToPrevious(CInstance* instance) {
    instance->SetPosition(instance->xPrevious, instance->yPrevious);
    if (InstancePathState* path = instance->GetPathState()) path->pathPosition = path->pathPositionPrevious;
}

void StepOn(CInstance* instance) {
    instance->StepPath();
    instance->SetPosition(instance->x + instance->GetHSpeed(), instance->y + instance->GetVSpeed());
}

void QueryTree(CollisionTree& tree, CInstance* checker) {
    tree.Search(Collision_InstanceRect(checker), [checker](CInstance* found) {
        ++Collision_Stats.visited;
        if (found == checker || found->collisionCheckStamp == s_passNumber) return true;
        if (HasEventWith(checker, found) || HasEventWith(found, checker)) s_pairs.push_back({checker, found});
        return true;
    });
    if (HasAnimatedPreciseMask(checker)) s_setAside.push_back(checker);
    checker->collisionCheckStamp = s_passNumber;
}

}  // namespace

void Collision_EventPass() {
    // A physics world raises the collision events of its bodies itself.
    if (Run_Room && Run_Room->world) return;
    s_pairs.clear();
    s_setAside.clear();
    Collision_Stats = {};
    if (CollisionTree* tree = Collision_Tree()) {
        Collision_FlushDirtyInstances();
        while (CInstance* checker = CollisionCheckList.head) {
            CollisionCheckList.Remove(checker);
            if (Instance_IsLive(checker)) QueryTree(*tree, checker);
        }
    }
    ++s_passNumber;
    CollisionCheckList.Clear();
    for (CInstance* instance : s_setAside) CollisionCheckList.Prepend(instance);
    Collision_Stats.candidates = int64_t(s_pairs.size());
    // Handlers may destroy instances or queue new checks; the pairs found stay as they were.
    for (size_t i = 0; i < s_pairs.size(); ++i) Collision_HandlePair(s_pairs[i]);
}

void Collision_HandlePair(const CollisionPair& pair) {
    CInstance* a = pair.checker;
    CInstance* b = pair.found;
    if (((a->instanceFlags | b->instanceFlags) & INSTANCE_FLAG_DEACTIVATED) || !a->CollideInstance(b, false)) return;
    ++Collision_Stats.collided;
    b->QueueCollisionCheck();
    const bool solid = (a->instanceFlags | b->instanceFlags) & INSTANCE_FLAG_SOLID;
    if (solid) {
        ToPrevious(a);
        ToPrevious(b);
    }
    Event_Perform(a, b, EVENT_COLLISION, b->objectIndex);
    Event_Perform(b, a, EVENT_COLLISION, a->objectIndex);
    if (!solid) return;
    StepOn(a);
    StepOn(b);
    if (a->CollideInstance(b, true)) {
        ToPrevious(a);
        ToPrevious(b);
    }
}
