#pragma once

#include "runtime/instances/InstanceList.h"
#include "runtime/objects/ObjectBase.h"

#include <bit>
#include <cstdint>

class CCode;
class IBuffer;
class SaveReader;
class CObjectClass;
class CPhysicsObject;
class CSkeletonInstance;
struct RotatedBox;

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
// The mask sprite's collision kind is precise.
inline constexpr uint32_t INSTANCE_FLAG_PRECISE = 0x200;
inline constexpr uint32_t INSTANCE_FLAG_LAYER_ELEMENT = 0x400;
inline constexpr uint32_t INSTANCE_FLAG_TIMELINE_RUNNING = 0x800;
inline constexpr uint32_t INSTANCE_FLAG_TIMELINE_LOOP = 0x1000;
// Outside the room at the last Outside Room test: the event fires again only after it was back in.
inline constexpr uint32_t INSTANCE_FLAG_OUTSIDE_ROOM = 0x2000;
// Unscaled, unrotated, untinted and opaque: drawn without a transform.
inline constexpr uint32_t INSTANCE_FLAG_SIMPLE_DRAW = 0x4000;
inline constexpr uint32_t INSTANCE_FLAG_IN_COLLISION_TREE = 0x8000;
inline constexpr uint32_t INSTANCE_FLAGS_SEQUENCE = 0x830000;  // made and driven by a sequence instance
inline constexpr uint32_t INSTANCE_FLAG_IN_SEQUENCE = 0x20000;
inline constexpr uint32_t INSTANCE_FLAG_OBJECT_CHANGE = 0x40000;  // waits in ObjectChangeList
inline constexpr uint32_t INSTANCE_FLAG_IN_DEACTIVATED_LIST = 0x80000;
inline constexpr uint32_t INSTANCE_FLAG_ROLLBACK_DESTROYED = 0x100000;
inline constexpr uint32_t INSTANCE_FLAG_MANAGED = 0x200000;
// Destroyed, deactivated, or held back by the rollback layer: none of these is live.
inline constexpr uint32_t INSTANCE_FLAGS_NOT_LIVE = 0x100003;
// Set with INSTANCE_FLAG_IN_SEQUENCE while a sequence's instance track drives the instance.
inline constexpr uint32_t INSTANCE_FLAG_SEQUENCE_OWNED = 0x800000;
// drawn_by_sequence, set at construction: with INSTANCE_FLAG_SEQUENCE_OWNED the sequence draws the
// instance instead of its layer.
inline constexpr uint32_t INSTANCE_FLAG_DRAWABLE = 0x1000000;

// The number of alarms of an instance.
inline constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// What a path does when its position passes an end.
enum PathEndAction : int32_t {
    PATH_END_STOP = 0,
    PATH_END_RESTART = 1,   // from the other end
    PATH_END_CONTINUE = 2,  // from the end point: the path is shifted
    PATH_END_REVERSE = 3,
};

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
    // What a frame reads and writes of an instance at rest with a Step handler fills the one cache
    // line after the object header (instances start on a cache line, see operator new): the room
    // walks, the event passes, the image advance and the previous positions all touch that line
    // alone, and 10,000 such lines stay in cache from one frame to the next. The motion state
    // follows it, starting with the path state, which the previous positions read, at the line's end.
    uint32_t instanceFlags = INSTANCE_FLAG_DRAWABLE;
    int32_t objectIndex = 0;
    int64_t createCounter = Instance_CreateCounter;  // dispatch counter when made
    float x, y;
    float xPrevious, yPrevious;
    int32_t spriteIndex = -1;
    float imageIndex = 0;
    float imageSpeed = 1;
    // What the draw of a sprite reads beside the above: the room of the line left over.
    float imageXScale = 1;
    float imageYScale = 1;
    float imageAngle = 0;
private:
    // The motion state: what the motion pass reads to tell whether the instance moves. Every write
    // goes through the setters below, which put an instance that is no longer at rest in the
    // moving set (runtime/instances/MovingInstances.h): the pass visits that set alone.
    InstancePathState* pathState_ = nullptr;
    CSkeletonInstance* skeleton_ = nullptr;
    float hspeed_ = 0;
    float vspeed_ = 0;
    float speed_ = 0;
    float friction_ = 0;
    float gravity_ = 0;
    float direction_ = 0;
    float gravityDirection_ = 270;
    // The instance's entry in the moving set, -1 outside it.
    int32_t movingSlot_ = -1;
    // Raised each time the instance joins a room's list: a list only ever appends, so within one
    // list this orders its instances as the list does.
    uint64_t roomOrder_ = 0;
    friend class MovingInstances;

public:
    float GetHSpeed() const { return hspeed_; }
    float GetVSpeed() const { return vspeed_; }
    float GetSpeed() const { return speed_; }
    float GetDirection() const { return direction_; }
    float GetFriction() const { return friction_; }
    float GetGravity() const { return gravity_; }
    float GetGravityDirection() const { return gravityDirection_; }
    // Null until a path or timeline setter makes it.
    InstancePathState* GetPathState() const { return pathState_; }
    // Whether the motion pass would leave the instance as it is: no speed, no friction acting on a
    // speed, no gravity, no path or timeline state, no skeleton (whose box follows every move), no
    // NaN position. The tests are combined without branches: most instances are at rest.
    [[gnu::always_inline]] bool AtRest() const {
        const uint32_t moving = MagnitudeBits(hspeed_) | MagnitudeBits(vspeed_) | MagnitudeBits(gravity_) |
                                (MagnitudeBits(friction_) && MagnitudeBits(speed_));
        return (moving == 0) & !pathState_ & !skeleton_ & (x == x) & (y == y);
    }
    // Joins the moving set unless the instance is in it or at rest; every writer of the motion
    // state or the position calls it after the write.
    void NoteMotion() {
        if (movingSlot_ < 0 && !AtRest()) JoinMovingSet();
    }
    // A room list took the instance at its tail: its place in the room's order is new.
    void JoinedRoomList();
    // Stored as they are, with no derived values recomputed.
    void SetFriction(float value);
    void SetGravity(float value);
    void SetGravityDirection(float value) { gravityDirection_ = value; }
    // The motion state as a saved game holds it (direction, speed, friction, gravity direction,
    // gravity, hspeed, vspeed), stored as it is with no derived value recomputed.
    void RestoreMotion(const float (&motion)[7]);
    // The whole motion state of another instance, path state included (its origin taken back to 0).
    void CopyMotionFrom(const CInstance& source);
    // Membership of the room's active or deactivated list; an instance is in one of them at most.
    InstanceLink roomLink{this, this};
    float xStart, yStart;
    int32_t id;
    float imageAlpha = 1;
    int32_t imageBlend = 0xffffff;
    CObjectClass* object = nullptr;
    CPhysicsObject* physicsObject = nullptr;
    TVObjectBase* sequenceInstance = nullptr;  // the sequence instance that drives it; marked with it
    // Where a sprite that takes its frames from a sequence stands in that sequence, and which way
    // it plays (a ping-pong sequence turns it).
    float sequencePosition = 0;
    float sequenceDirection = 1;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    int32_t layer = -1;
    int32_t maskIndex = -1;
    // The mouse enter and leave pass's record of whether the mouse was over the instance.
    uint16_t hoverState = 0;
    InstanceLink collisionCheckLink{this, this};
    InstanceLink collisionUpdateLink{this, this};
    // The collision pass in which the instance last queried the collision index.
    uint32_t collisionCheckStamp = UINT32_MAX;
    InstanceLink withLink{this, this};
    float depth = 0;
    float cachedFrameCount = -1;  // frame count seen by the last image_index read
    // The creation and pre-create code of the room placement that made the instance; shared.
    CCode* creationCode = nullptr;
    CCode* preCreateCode = nullptr;
    // The object whose lists the instance still sits in while its object change waits.
    CObjectClass* previousObject = nullptr;
    // The rollback frame at which a managed instance was marked for destruction
    // (INSTANCE_FLAG_ROLLBACK_DESTROYED); a state loaded from that frame on leaves it alone.
    int32_t rollbackDestroyFrame = 0;

    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinLists);
    ~CInstance() override;

    // Instances start on a cache line, so that the frame's fields above share one line, and they do
    // not come from the 512-byte pool: its slots are aligned to their size, which would put the
    // frame's line of every instance in the same eighth of the cache's sets. Heap blocks follow one
    // another at a stride that is no power of two, and spread over all of them.
    static void* operator new(size_t size);
    static void operator delete(void* block);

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
    // Asks for the frame's line (the first fields above), and with two lines the motion state after
    // it, ahead of a walk that will read them; nothing is read now.
    template <int Lines>
    void PrefetchStepFields() const {
        const char* first = reinterpret_cast<const char*>(&instanceFlags);
        __builtin_prefetch(first);
        if constexpr (Lines > 1) __builtin_prefetch(first + 64);
    }
    void ReleasePhysicsLink();

    // Puts the instance at the end of the with-iteration list, out of its old place.
    void AppendToWithList();
    // The same, answering whether the instance was in the list before.
    bool MoveToWithListEnd();

    // Adds the motion vector (direction in degrees) to hspeed and vspeed.
    void AddMotion(float motionDirection, float amount);
    // Direction and speed from hspeed and vspeed.
    void UpdateSpeedDirection();
    // hspeed and vspeed from direction and speed.
    void UpdateHVSpeed();
    // One step of friction and gravity.
    void ApplyFrictionGravity();
    // Aims the motion at the point and gives it that speed.
    void MoveTowardsPoint(float targetX, float targetY, float newSpeed);
    // Rounds the position to multiples of the snaps (a snap of 0 or less leaves its axis).
    void MoveSnap(float hsnap, float vsnap);
    // The collision index: queue the box for an update (and, with collision events, a query in
    // the next collision pass); leave the index and both queues.
    void QueueCollisionUpdate();
    void RemoveFromCollision();

    // The setters of the motion state: each keeps the derived values, the bounding-box flag and the
    // collision index up to date, and does nothing when the value does not change.
    void SetPosition(float newX, float newY);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    // Wrapped into [0, 360); hspeed and vspeed are recomputed even when it does not change.
    void SetDirection(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    // Alarms 0 .. 11; other indices are ignored, and read -1.
    void SetAlarm(int32_t index, int32_t value);
    int32_t GetAlarm(int32_t index) const;
    void UpdateSimpleDrawFlag();

    // The path and timeline state, made with its defaults on first use.
    InstancePathState& PathState();
    void SetPathIndex(int32_t value) { PathState().pathIndex = value; }
    void SetPathSpeed(float value) { PathState().pathSpeed = value; }
    void SetPathScale(float value) { PathState().pathScale = value; }
    void SetPathOrientation(float value) { PathState().pathOrientation = value; }
    void SetPathEndAction(int32_t value) { PathState().pathEndAction = value; }
    void SetPathXStart(float value) { PathState().pathOriginX = value; }
    void SetPathYStart(float value) { PathState().pathOriginY = value; }
    // Clamped to [0, 1].
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    void SetTimelineIndex(int32_t value) { PathState().timelineIndex = value; }
    void SetTimelinePosition(float value) { PathState().timelinePosition = value; }
    void SetTimelinePrevPosition(float value) { PathState().timelinePreviousPosition = value; }
    void SetTimelineSpeed(float value) { PathState().timelineSpeed = value; }

    // The routines below need sprites, paths or the room and are defined with the runner's
    // instance code above the script runtime.
    // Queue the instance's move between the room's active and deactivated lists.
    void Activate();
    void Deactivate();
    // Sets or clears the deactivated flag without touching the activation-change list.
    void SetDeactivated(bool deactivated);
    void SetSpriteIndex(int32_t value);
    // The frame, rescaled when the sprite's frame count changed since the last read.
    float GetImageIndex();
    // Frames of the sprite; 0 without one.
    int32_t GetImageNumber();
    // The instance's own skeleton while its sprite is a skeleton sprite, made on demand; null
    // otherwise.
    CSkeletonInstance* GetSkeletonInstance();
    // Keeps the skeleton only while sprite_index names a skeleton sprite, deleting it otherwise;
    // whether one stays.
    bool ReleaseSkeletonIfUnused();
    // Deletes this instance's skeleton, then copies the source's, when it has one.
    void CopySkeletonFrom(const CInstance& source);
    // The step's image advance by image_speed (scaled by the sprite's playback speed in version-2
    // games), wrapped once into the frames with an Animation End event when it wraps. Inline, in
    // core/instances/InstanceSprite.h, which its callers include.
    inline void AdvanceImage();
    // Moves the sequence head of a sprite that takes its frames from a sequence, wrapped by the
    // sequence's mode, and shows the frame there; unless silent, the message events crossed are
    // queued. Animation End when the head met an end.
    void SetSequenceImage(float position, bool silent);
    // Puts the instance on a path (a negative path turns it off); a negative scale, a missing or an
    // empty path leaves it off.
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction);
    // One step along the path; true when an end was reached.
    bool StepPath();

    // The bounding box from the mask sprite (mask_index, else sprite_index), its position, scale
    // and angle; computed only when flag 0x8 says it is out of date. updateTree moves the
    // instance's entry in the collision index with it.
    void ComputeBoundingBox(bool updateTree);
    void UpdateBoundingBox(bool updateTree);
    // The box alone, leaving the collision index as it is.
    void ComputeBox();
    // The mask sprite's box turned with image_angle about the instance's position.
    void GetRotatedBox(RotatedBox* out) const;
    // Collisions with another instance or a shape: the bounding boxes first, then the rotated box
    // of a rotated-rectangle sprite, then, when precise is asked (always for a pair), the masks.
    // refresh brings both boxes up to date first.
    bool CollideInstance(CInstance* other, bool refresh);
    bool CollidePoint(float px, float py, bool precise);
    bool CollideRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollideLine(float x1, float y1, float x2, float y2, bool precise);
    // The ellipse inside the box (x1, y1) .. (x2, y2).
    bool CollideEllipse(float x1, float y1, float x2, float y2, bool precise);
    // Whether the instance collides through its skeleton's bounding polygons: no mask_index, a
    // skeleton it keeps, and a sprite of the skeleton collision kind.
    bool HasSkeletonMask();
    // The skeleton the instance collides through; null without a skeleton mask.
    CSkeletonInstance* SkeletonMask() { return HasSkeletonMask() ? skeleton_ : nullptr; }
    // Both instances' boxes up to date and overlapping; then, when precise and either sprite is
    // precise or both collide through their polygons, through this skeleton against the other's
    // skeleton when it has one, else against the other's sprite mask.
    bool CollideSkeleton(CInstance* other, bool precise);

    // The collision index and its queries, defined with the collision module above the runtime.
    void QueueCollisionCheck();
    // Moves the instance's entry in the collision index from the old box to its current one.
    void UpdateTreeEntry(float oldLeft, float oldTop, float oldRight, float oldBottom);
    // Whether the instance placed at (px, py) meets an instance of the target; position and box are
    // left as they were.
    bool PlaceMeeting(float px, float py, int32_t target);
    bool PlaceEmpty(float px, float py, int32_t target);
    // Whether no solid instance is met at (px, py).
    bool PlaceFree(float px, float py);
    // Steps of one pixel along the direction (degrees) while free, up to the distance (1000 for
    // none); against all instances or only solid ones.
    void MoveContact(float moveDirection, float distance, bool againstAll);
    // Steps along the direction until free, up to the distance.
    void MoveOutside(float moveDirection, float distance, bool againstAll);
    void MoveBounce(bool advanced, bool againstAll);

    // Leaves the object's instance lists and drops the object link.
    void LeaveObject();

    // The runner's instance commands, defined with them above the script runtime.
    // Takes the source's built-in state, members and flags; joins the source's object's lists
    // when asked.
    void CopyFrom(const CInstance* source, bool joinLists);

    // The instance's record in a saved game, and reading it back into an instance made for it
    // (defined with the save code above the runtime). Reading fails on a record cut short.
    void WriteState(IBuffer* buffer);
    bool ReadState(SaveReader& in, bool live);
    // Gives the instance the new object's settings now and moves it between the objects' lists
    // when the step's deferred changes are applied.
    void QueueObjectChange(int32_t newObjectIndex);
    void ApplyObjectChange();
    // Runs Destroy and CleanUp once and marks the instance destroyed; the room's sweep unlinks it.
    void DestroyWithEvent();
    // The same with CleanUp alone.
    void DestroyWithoutEvent();

private:
    // A float's bits without its sign: 0 for +0 and -0 alone, as `value == 0` is, in one integer test.
    static uint32_t MagnitudeBits(float value) { return std::bit_cast<uint32_t>(value) << 1; }
    void JoinMovingSet();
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

// How an instance meets the collision index, which is built above the runtime: the collision
// module installs these when rooms start up; until then nothing is indexed.
struct InstanceCollisionHooks {
    void (*queueUpdate)(CInstance* instance);
    void (*remove)(CInstance* instance);
};
extern InstanceCollisionHooks Instance_CollisionHooks;

// How an instance lets go of its physics body, which lives in a world above the runtime: the
// physics module installs this when it makes its first world; until then an instance has no body.
struct InstancePhysicsHooks {
    // Destroys the body and frees the physics object; the link is cleared afterwards.
    void (*release)(CInstance* instance);
};
extern InstancePhysicsHooks Instance_PhysicsHooks;

// How an instance lets go of its skeleton, which sprites above the runtime make: the first
// skeleton made installs this; until then an instance has none.
struct InstanceSkeletonHooks {
    // Deletes the instance's skeleton; the link is cleared afterwards.
    void (*release)(CSkeletonInstance* skeleton);
};
extern InstanceSkeletonHooks Instance_SkeletonHooks;

// The instances a with statement visits, in order.
extern InstanceLinkList g_WithList;

// Takes a freed instance out of the step's deferred-change lists.
void Instance_RemoveFromDeferredLists(CInstance* instance);
