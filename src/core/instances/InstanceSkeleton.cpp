// An instance's own skeleton, and what skeletons need of the running game.
#include "core/instances/InstanceSkeleton.h"

#include "core/datafile/GameData.h"
#include "core/objects/Event.h"
#include "core/objects/EventData.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "simulation/FrameClock.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

namespace {

// event_data reads the map while the handler runs, and nothing once it is done.
void PerformEvent(CInstance* instance, int32_t subtype, int32_t eventData) {
    const int32_t previous = Event_DataMap;
    if (eventData >= 0) Event_DataMap = eventData;
    Event_Perform(instance, instance, EVENT_OTHER, subtype);
    Event_DataMap = previous;
}

double ClockFps() { return GameSpeedClock.GetFPS(); }

double GameRate() {
    if (g_GameData.version2) return GameSpeedClock.GetFPS();
    return Run_Room ? double(Run_Room->speed) : 30.0;
}

bool IsSkeletonSprite(const CSprite* sprite) { return sprite && sprite->type == SPRITE_TYPE_SKELETON; }

CSkeletonInstance* InstanceSkeleton(CInstance* instance) { return instance->GetSkeletonInstance(); }

}  // namespace

void InstanceSkeleton_Init() { Skeleton_Host = {PerformEvent, ClockFps, GameRate, InstanceSkeleton}; }

// A skeleton made from a sprite's skeleton that has since been replaced (the sprite refilled or
// deleted and its slot filled again) points at data that is gone: it is let go like any other.
bool CInstance::ReleaseSkeletonIfUnused() {
    if (!skeleton_) return false;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (IsSkeletonSprite(sprite) && (sprite->skeleton ? sprite->skeleton->serial : 0) == skeleton_->spriteSerial)
        return true;
    ReleaseSkeleton();
    return false;
}

bool CInstance::HasSkeletonMask() {
    if (maskIndex >= 0 || !ReleaseSkeletonIfUnused()) return false;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    return sprite && sprite->collisionKind == SPRITE_COLLISION_SKELETON;
}

void CInstance::CopySkeletonFrom(const CInstance& source) {
    ReleaseSkeleton();
    if (!source.skeleton_) return;
    skeleton_ = new CSkeletonInstance(nullptr);
    skeleton_->CopyFrom(*source.skeleton_, Sprite_Get(source.spriteIndex));
}

CSkeletonInstance* CInstance::GetSkeletonInstance() {
    ReleaseSkeletonIfUnused();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!skeleton_ && IsSkeletonSprite(sprite)) skeleton_ = new CSkeletonInstance(sprite->skeleton.get());
    return skeleton_;
}
