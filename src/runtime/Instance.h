#pragma once

#include "runtime/InstanceList.h"
#include "runtime/ObjectBase.h"

#include <cstdint>

class CObjectClass;
class CPhysicsObject;
class CSkeletonInstance;

// Bits of CInstance::instanceFlags used here.
inline constexpr uint32_t INSTANCE_FLAG_BBOX_DIRTY = 0x8;
// Destroyed, deactivated, or held back by the rollback layer: none of these is live.
inline constexpr uint32_t INSTANCE_FLAGS_NOT_LIVE = 0x100003;
// Set at construction; layer drawing draws an instance only while it is set.
inline constexpr uint32_t INSTANCE_FLAG_DRAWABLE = 0x1000000;

// Path and timeline state of an instance, made by the first path or timeline setter.
struct InstancePathState {
    int32_t pathIndex = -1;
    float pathPosition = 0;
    float pathPositionPrevious = 0;
    float pathSpeed = 0;
    float pathScale = 0;
    float pathOrientation = 0;
    int32_t pathEndAction = 0;
    float pathOriginX = 0;
    float pathOriginY = 0;
    int32_t timelineIndex = -1;
    float timelinePreviousPosition = 0;
    float timelinePosition = 0;
    float timelineSpeed = 1;
};

// The event-dispatch counter: every pass of the step takes and raises it, and skips instances
// made after it began.
extern int64_t Instance_CreateCounter;

// An instance of an object in the room. Its built-in state (position, motion, image, alarms) lives
// in fields; its script variables are members like those of any struct.
class CInstance : public TVObjectBase {
public:
    int64_t createCounter = Instance_CreateCounter;  // dispatch counter when made
    CObjectClass* object = nullptr;
    CPhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    TVObjectBase* sequenceInstance = nullptr;  // the sequence instance that drives it; marked with it
    uint32_t instanceFlags = INSTANCE_FLAG_DRAWABLE;
    int32_t id;
    int32_t objectIndex = 0;
    int32_t spriteIndex = -1;
    float imageIndex = 0;
    float imageSpeed = 1;
    float imageXScale = 1;
    float imageYScale = 1;
    float imageAngle = 0;
    float imageAlpha = 1;
    int32_t imageBlend = 0xffffff;
    float x, y;
    float xStart, yStart;
    float xPrevious, yPrevious;
    float direction = 0;
    float speed = 0;
    float friction = 0;
    float gravityDirection = 270;
    float gravity = 0;
    float hspeed = 0;
    float vspeed = 0;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarm[12];
    InstancePathState* pathState = nullptr;
    int32_t layer = -1;
    int32_t maskIndex = -1;
    InstanceLink collisionCheckLink{this, this};
    InstanceLink collisionUpdateLink{this, this};
    InstanceLink withLink{this, this};
    float depth = 0;
    float cachedFrameCount = -1;  // frame count seen by the last image_index read

    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinLists);
    ~CInstance() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    // Unlinks the instance from the runner's lists and resources and releases what it drops, so
    // that the collector thread may delete it without touching any of them.
    void PreFree() override;

    // Makes the instance one of an object and takes the object's defaults.
    void SetObjectIndex(int32_t index, bool joinLists);
    // Takes the instance out of the runner's lists; harmless when it is in none.
    void Unlink();
    void ReleasePhysicsLink();

    // Puts the instance at the end of the with-iteration list, out of its old place.
    void AppendToWithList();
    // The same, answering whether the instance was in the list before.
    bool MoveToWithListEnd();

    // Adds the motion vector (direction in degrees) to hspeed and vspeed.
    void AddMotion(float motionDirection, float amount);
    // Direction and speed from hspeed and vspeed.
    void UpdateSpeedDirection();
    void QueueCollisionUpdate();

private:
    void LeaveObject();
    void ReleaseSkeleton();
};

// The instances a with statement visits, in order.
extern InstanceLinkList g_WithList;

// Takes a freed instance out of the step's deferred-change lists.
void Instance_RemoveFromDeferredLists(CInstance* instance);
