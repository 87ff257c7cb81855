#pragma once

#include "runtime/instances/InstanceList.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdint>

class CCode;
class CObjectClass;
class CPhysicsObject;
class CSkeletonInstance;

// Bits of CInstance::instanceFlags.
inline constexpr uint32_t INSTANCE_FLAG_DESTROYED = 0x1;
inline constexpr uint32_t INSTANCE_FLAG_DEACTIVATED = 0x2;
inline constexpr uint32_t INSTANCE_FLAG_CREATED = 0x4;  // PreCreate and Create have run
inline constexpr uint32_t INSTANCE_FLAG_BBOX_DIRTY = 0x8;
inline constexpr uint32_t INSTANCE_FLAG_VISIBLE = 0x10;
inline constexpr uint32_t INSTANCE_FLAG_SOLID = 0x20;
inline constexpr uint32_t INSTANCE_FLAG_PERSISTENT = 0x40;
inline constexpr uint32_t INSTANCE_FLAG_DESTROYING = 0x80;  // Destroy and CleanUp are under way or done
// A persistent instance that room start placed over the room's own instance of the same id.
inline constexpr uint32_t INSTANCE_FLAG_PLACED_PERSISTENT = 0x100;
inline constexpr uint32_t INSTANCE_FLAG_LAYER_ELEMENT = 0x400;
inline constexpr uint32_t INSTANCE_FLAG_TIMELINE_RUNNING = 0x800;
inline constexpr uint32_t INSTANCE_FLAG_PHYSICS_PENDING = 0x8000;
inline constexpr uint32_t INSTANCE_FLAGS_SEQUENCE = 0x830000;  // made and driven by a sequence instance
inline constexpr uint32_t INSTANCE_FLAG_OBJECT_CHANGE = 0x40000;  // waits in ObjectChangeList
inline constexpr uint32_t INSTANCE_FLAG_IN_DEACTIVATED_LIST = 0x80000;
inline constexpr uint32_t INSTANCE_FLAG_ROLLBACK_DESTROYED = 0x100000;
inline constexpr uint32_t INSTANCE_FLAG_MANAGED = 0x200000;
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
    // The mouse enter and leave pass's record of whether the mouse was over the instance.
    uint16_t hoverState = 0;
    InstanceLink collisionCheckLink{this, this};
    InstanceLink collisionUpdateLink{this, this};
    InstanceLink withLink{this, this};
    float depth = 0;
    float cachedFrameCount = -1;  // frame count seen by the last image_index read
    // Membership of the room's active or deactivated list; an instance is in one of them at most.
    InstanceLink roomLink{this, this};
    // The creation and pre-create code of the room placement that made the instance; shared.
    CCode* creationCode = nullptr;
    CCode* preCreateCode = nullptr;
    // The object whose lists the instance still sits in while its object change waits.
    CObjectClass* previousObject = nullptr;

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
    // Takes the instance out of the runner's lists and its object's; harmless when it is in none.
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

    // Leaves the object's instance lists and drops the object link.
    void LeaveObject();

    // The runner's instance commands, defined with them above the script runtime.
    // Takes the source's built-in state, members and flags; joins the source's object's lists
    // when asked.
    void CopyFrom(const CInstance* source, bool joinLists);
    // Gives the instance the new object's settings now and moves it between the objects' lists
    // when the step's deferred changes are applied.
    void QueueObjectChange(int32_t newObjectIndex);
    void ApplyObjectChange();
    // Runs Destroy and CleanUp once and marks the instance destroyed; the room's sweep unlinks it.
    void DestroyWithEvent();
    // The same with CleanUp alone.
    void DestroyWithoutEvent();

private:
    void Destroy(bool destroyEvent);
    void ReleaseSkeleton();
};

// How an instance meets its object. Objects are built above the script runtime, so the object
// module installs these when it starts; until then an instance keeps its index and no object.
struct InstanceObjectHooks {
    // Links the object of instance->objectIndex, joins its lists when asked and takes its defaults.
    void (*bind)(CInstance* instance, bool joinLists);
    // Leaves the lists of instance->object (and of a previous object whose change waits).
    void (*leave)(CInstance* instance);
};
extern InstanceObjectHooks Instance_ObjectHooks;

// The instances a with statement visits, in order.
extern InstanceLinkList g_WithList;

// Takes a freed instance out of the step's deferred-change lists.
void Instance_RemoveFromDeferredLists(CInstance* instance);
