// An instance's record in a saved game.
#include "core/objects/ObjectTable.h"
#include "data/buffers/SaveStream.h"
#include "data/encodings/ValueSerialise.h"
#include "runtime/instances/Instance.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/Value.h"

namespace {

// Flags that say which of the runner's lists hold the instance: they belong to the running game,
// never to a record, and a read instance is in none of those lists yet.
constexpr uint32_t kMembershipFlags =
    INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE | INSTANCE_FLAG_OBJECT_CHANGE;

// The fewest bytes one member record takes: its id and a value's kind word.
constexpr int64_t kMemberBytes = 8;

bool IsSaved(const RValue* value) { return value && Value_Kind(value) != VALUE_UNSET; }

}  // namespace

void CInstance::WriteState(IBuffer* buffer) {
    ComputeBoundingBox(false);
    SaveWrite::S32(buffer, id);
    SaveWrite::U32(buffer, instanceFlags);
    SaveWrite::S32(buffer, objectIndex);
    SaveWrite::S32(buffer, spriteIndex);
    for (float field : {imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha})
        SaveWrite::F32(buffer, field);
    SaveWrite::U32(buffer, uint32_t(imageBlend));
    SaveWrite::S32(buffer, maskIndex);
    SaveWrite::F32(buffer, depth);
    for (float field : {x, y, xStart, yStart, xPrevious, yPrevious, GetDirection(), GetSpeed(), GetFriction(),
                        GetGravityDirection(), GetGravity(), GetHSpeed(), GetVSpeed()}) {
        SaveWrite::F32(buffer, field);
    }
    for (float field : {bboxLeft, bboxRight, bboxTop, bboxBottom}) SaveWrite::F32(buffer, field);
    SaveWrite::Bool(buffer, instanceFlags & INSTANCE_FLAG_PERSISTENT);
    for (int32_t counter : alarm) SaveWrite::S32(buffer, counter);
    const InstancePathState* path = GetPathState();
    SaveWrite::Bool(buffer, path != nullptr);
    if (path) {
        SaveWrite::S32(buffer, path->pathIndex);
        for (float field : {path->pathPosition, path->pathPositionPrevious, path->pathSpeed, path->pathScale,
                            path->pathOrientation}) {
            SaveWrite::F32(buffer, field);
        }
        SaveWrite::S32(buffer, path->pathEndAction);
        SaveWrite::F32(buffer, path->pathOriginX);
        SaveWrite::F32(buffer, path->pathOriginY);
        SaveWrite::S32(buffer, path->timelineIndex);
        for (float field : {path->timelinePreviousPosition, path->timelinePosition, path->timelineSpeed})
            SaveWrite::F32(buffer, field);
    }
    SaveWrite::S32(buffer, layer);
    // Script variables live in the slots, or in the member map of an instance without them.
    int32_t count = 0;
    for (uint32_t slot = 0; slots && slot < slotCount; ++slot) count += IsSaved(&slots[slot]);
    if (members) members->ForEach([&](MemberMap::Element& element) { count += IsSaved(element.value); });
    SaveWrite::S32(buffer, count);
    for (uint32_t slot = 0; slots && slot < slotCount; ++slot) {
        if (!IsSaved(&slots[slot])) continue;
        SaveWrite::S32(buffer, int32_t(slot));
        Value_Serialise(&slots[slot], buffer);
    }
    if (members) {
        members->ForEach([&](MemberMap::Element& element) {
            if (!IsSaved(element.value)) return;
            SaveWrite::S32(buffer, element.key);
            Value_Serialise(element.value, buffer);
        });
    }
}

bool CInstance::ReadState(SaveReader& in, bool live) {
    id = in.S32();
    const uint32_t savedFlags = in.U32();
    const int32_t savedObject = in.S32();
    // An object the game does not have makes the whole record foreign.
    if (in.Failed() || !Object_FindByIndex(savedObject)) return false;
    SetObjectIndex(savedObject, live && !(savedFlags & INSTANCE_FLAG_DEACTIVATED));
    // The object's defaults set above give way to the saved flags.
    instanceFlags = (savedFlags & ~kMembershipFlags) | (instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT);
    cachedFrameCount = -1;
    spriteIndex = in.S32();
    for (float* field : {&imageIndex, &imageSpeed, &imageXScale, &imageYScale, &imageAngle, &imageAlpha})
        *field = in.F32();
    imageBlend = int32_t(in.U32());
    maskIndex = in.S32();
    depth = in.F32();
    for (float* field : {&x, &y, &xStart, &yStart, &xPrevious, &yPrevious}) *field = in.F32();
    float motion[7];
    for (float& field : motion) field = in.F32();
    for (float* field : {&bboxLeft, &bboxRight, &bboxTop, &bboxBottom}) *field = in.F32();
    if (in.Bool()) {
        instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    } else {
        instanceFlags &= ~INSTANCE_FLAG_PERSISTENT;
    }
    for (int32_t& counter : alarm) counter = in.S32();
    if (in.Bool()) {
        SetPathIndex(in.S32());
        SetPathPosition(in.F32());
        SetPathPositionPrevious(in.F32());
        SetPathSpeed(in.F32());
        SetPathScale(in.F32());
        SetPathOrientation(in.F32());
        SetPathEndAction(in.S32());
        SetPathXStart(in.F32());
        SetPathYStart(in.F32());
        SetTimelineIndex(in.S32());
        SetTimelinePrevPosition(in.F32());
        SetTimelinePosition(in.F32());
        SetTimelineSpeed(in.F32());
    }
    layer = in.S32();
    if (in.Failed()) return false;
    RestoreMotion(motion);
    GCOwnerScope owner(this);
    for (int32_t n = in.Count(kMemberBytes); n > 0 && !in.Failed(); --n) {
        const int32_t member = in.S32();
        // Variable ids are never negative; a slot array only answers for ids inside it.
        if (member < 0) in.Fail();
        if (!in.Failed()) in.Value(GetOrAddMember(member));
    }
    return !in.Failed();
}
