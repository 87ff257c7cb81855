/*
 * Turns the room's managed instances and the values they hold into bytes. Rollback_SaveInstances
 * collects the instances, then one RollbackSerializer writes each record: fixed fields first, then
 * the variables, with WriteValue, WriteObject and WriteMembers calling one another for nested
 * values. Object ids are shared across the whole save, so an array or struct reached twice is
 * written once and afterwards only referred to. The order and width of the writes are the format,
 * so a reader has to follow them exactly.
 */
#include "network/rollback/RollbackSerializer.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/IBuffer.h"
#include "layers/sequences/AnimCurve.h"
#include "network/rollback/RollbackStateFormat.h"
#include "network/rollback/SetMembers.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

template <typename T>
void Put(IBuffer* buffer, T value) {
    // The bytes go out as they lie in memory, so T fixes the field's width; callers name it
    // explicitly to keep a changed member type from changing the format.
    buffer->WriteBytes(&value, int(sizeof value), 1);
}

// A string value without text is written as the empty text.
void PutText(IBuffer* buffer, const char* text) {
    const char* written = text ? text : "";
    // The terminating zero is included, which marks where the text ends: "abc" takes 4 bytes and
    // the empty text 1.
    buffer->WriteBytes(written, 1, int(std::strlen(written)) + 1);
}

// The members that hold a value, by ascending variable id.
std::vector<std::pair<int32_t, RValue*>> SortedMembers(TVObjectBase* object) {
    std::vector<std::pair<int32_t, RValue*>> members;
    Rollback_ForEachSetMember(object, [&](int32_t id, RValue* value) { members.emplace_back(id, value); });
    // Sorting makes the bytes independent of the order in which the members are visited, so equal
    // objects do not differ merely by that order.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return members;
}

void PutPoint(IBuffer* buffer, const CCurvePoint* point) {
    for (float value : {point->posx, point->value, point->inHandleX, point->inHandleY, point->outHandleX,
                        point->outHandleY}) {
        Put<float>(buffer, value);
    }
}

void PutChannel(IBuffer* buffer, const CAnimCurveChannel* channel) {
    PutText(buffer, channel->name);
    Put<int32_t>(buffer, channel->type);
    Put<int32_t>(buffer, channel->iterations);
    // The count precedes the points, so a reader knows how many groups of six floats follow.
    Put<int32_t>(buffer, channel->pointCount);
    for (int32_t i = 0; i < channel->pointCount; ++i) PutPoint(buffer, channel->points[i]);
}

}  // namespace

RollbackSerializer::RollbackSerializer(const std::vector<CInstance*>& instances) {
    // The ordinal is the position in the list, which is also the order in which
    // Rollback_SaveInstances writes the records: the reference to the third instance becomes 2.
    for (size_t i = 0; i < instances.size(); ++i) instanceOrdinals_.emplace(instances[i]->id, int32_t(i));
}

// Writes the kind and then a payload that depends on it. Returning true means the caller may go
// on, not that the value was kept as it was: too deep a value, or a reference to an instance
// outside the save, becomes undefined.
bool RollbackSerializer::WriteValue(IBuffer* buffer, CInstance* root, const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    // The test comes before the depth is raised, so this early return leaves the counter balanced.
    // It also stops the recursion before very deep data can use up the stack.
    if (depth_ >= kRollbackMaxNesting) {
        g_DebugConsole->Output("Rollback state nests deeper than %d levels; the value is saved as undefined.\n",
                               kRollbackMaxNesting);
        Put<uint32_t>(buffer, VALUE_UNDEFINED);
        return true;
    }
    // With no instances listed, as for player preferences, this branch is skipped and the switch
    // below writes the raw id.
    if (kind == VALUE_REF && !instanceOrdinals_.empty()) {
        const auto found = instanceOrdinals_.find(value->v32);
        if (found == instanceOrdinals_.end()) {
            Put<uint32_t>(buffer, VALUE_UNDEFINED);
            return true;
        }
        Put<uint32_t>(buffer, value->kind);
        Put<int32_t>(buffer, found->second);
        return true;
    }
    Put<uint32_t>(buffer, value->kind);
    ++depth_;
    bool ok = true;
    switch (kind) {
    case VALUE_REAL:
    // A bool shares the real's storage and takes the same 8 bytes.
    case VALUE_BOOL: Put<double>(buffer, value->real); break;
    case VALUE_STRING: PutText(buffer, value->str ? value->str->text : nullptr); break;
    case VALUE_ARRAY:
        if (!value->array) {
            // A missing array still gets a marker and a length of 0, so it reads as an empty array
            // without taking an object id.
            Put<uint8_t>(buffer, ROLLBACK_REF_ANONYMOUS);
            Put<int32_t>(buffer, 0);
        } else if (WriteHeader(buffer, root, value->array)) {
            RefDynamicArrayOfRValue* array = value->array;
            Put<int32_t>(buffer, array->Length());
            for (int32_t i = 0; i < array->Length() && ok; ++i) ok = WriteValue(buffer, root, array->ItemAt(i));
        }
        break;
    case VALUE_PTR:
    case VALUE_INT64: Put<uint64_t>(buffer, uint64_t(value->v64)); break;
    case VALUE_UNDEFINED:
    case VALUE_NULL: break;
    case VALUE_OBJECT: ok = WriteObject(buffer, root, value); break;
    case VALUE_INT32: Put<int32_t>(buffer, value->v32); break;
    case VALUE_REF: Put<int32_t>(buffer, value->v32); break;
    default:
        // An unsupported kind leaves only its kind in the buffer, and the save carries on.
        g_DebugConsole->Output("Can't serialize RValue with kind=%d (%s).\n", int32_t(value->kind),
                               Value_KindName(value));
        break;
    }
    --depth_;
    return ok;
}

bool RollbackSerializer::WriteHeader(IBuffer* buffer, CInstance* root, TVObjectBase* object) {
    if (object == root) {
        Put<uint8_t>(buffer, ROLLBACK_REF_ROOT);
        return false;
    }
    const auto found = objectIds_.find(object);
    if (found != objectIds_.end()) {
        Put<uint8_t>(buffer, ROLLBACK_REF_EARLIER);
        Put<int32_t>(buffer, found->second);
        return false;
    }
    const int32_t id = nextObjectId_++;
    // The id is recorded before the body is written, so an object that contains itself finds its
    // own entry and becomes a reference instead of recursing. Ids count up from 0 in the order
    // objects are met.
    objectIds_.emplace(object, id);
    Put<uint8_t>(buffer, ROLLBACK_REF_NEW);
    Put<int32_t>(buffer, id);
    return true;
}

bool RollbackSerializer::WriteObject(IBuffer* buffer, CInstance* root, const RValue* value) {
    TVObjectBase* object = value->object;
    // The flag is 1 for a missing object, in which case nothing more follows.
    Put<int32_t>(buffer, object ? 0 : 1);
    if (!object) return true;
    Put<int32_t>(buffer, object->objectKind);
    // An instance is written as a reference, never with its contents, which belong to its own
    // record. It takes no object header, and -1 stands for the instance being saved.
    if (object->objectKind == OBJECT_KIND_INSTANCE) {
        auto* instance = static_cast<CInstance*>(object);
        Put<int32_t>(buffer, instance == root ? -1 : instance->id);
        Put<int32_t>(buffer, instance->objectIndex);
        return true;
    }
    // False from the header means the object is already identified, which is a complete result and
    // not a failure.
    if (!WriteHeader(buffer, root, object)) return true;
    bool ok = true;
    switch (object->objectKind) {
    case OBJECT_KIND_METHOD: {
        auto* method = static_cast<CScriptRef*>(object);
        Put<int32_t>(buffer, Method_GetIndex(value));
        // The bound self is written only when it is an actual object; any other binding is
        // recorded as 0, with no value after it.
        const bool bound = Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object;
        Put<int32_t>(buffer, bound ? 1 : 0);
        if (bound) ok = WriteValue(buffer, root, &method->boundSelf);
        break;
    }
    case OBJECT_KIND_ANIM_CURVE: {
        auto* curve = static_cast<CAnimCurve*>(object);
        PutText(buffer, curve->name);
        Put<int32_t>(buffer, curve->channelCount);
        Put<int32_t>(buffer, curve->fromData ? 1 : 0);
        for (int32_t i = 0; i < curve->channelCount; ++i) PutChannel(buffer, curve->channels[i]);
        break;
    }
    case OBJECT_KIND_ANIM_CURVE_CHANNEL: PutChannel(buffer, static_cast<CAnimCurveChannel*>(object)); break;
    case OBJECT_KIND_CURVE_POINT: PutPoint(buffer, static_cast<CCurvePoint*>(object)); break;
    default: break;
    }
    // Variables come after the part specific to the kind, and plain structs consist of them alone.
    return ok && WriteMembers(buffer, root, object);
}

bool RollbackSerializer::WriteMembers(IBuffer* buffer, CInstance* root, TVObjectBase* object) {
    // The count is patched in once the members are written.
    const int32_t countAt = buffer->position;
    Put<int32_t>(buffer, 0);
    int32_t count = 0;
    for (const auto& [id, member] : SortedMembers(object)) {
        // Members are stored by name, not by variable id, so each entry is its name followed by
        // its value.
        PutText(buffer, Variable_GetName(-1, id));
        ++count;
        if (!WriteValue(buffer, root, member)) return false;
    }
    if (countAt >= 0 && countAt + 4 <= buffer->size) std::memcpy(buffer->data + countAt, &count, 4);
    return true;
}

bool RollbackSerializer::WriteInstance(IBuffer* buffer, CInstance* instance) {
    // The bounds are written further down, so a stale box has to be worked out first, before the
    // flags are read as well.
    if (instance->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) instance->ComputeBoundingBox(false);
    // Flags that only say where the instance is kept or how it was last drawn are not game state:
    // a loaded instance works them out again, and its checksum must match the original's.
    Put<uint32_t>(buffer, instance->instanceFlags &
                              ~(INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE | INSTANCE_FLAG_SIMPLE_DRAW));
    Put<int32_t>(buffer, instance->objectIndex);
    Put<int32_t>(buffer, instance->spriteIndex);
    // The instance keeps one sequence position, written in both places of the record.
    for (float field : {instance->sequencePosition, instance->sequencePosition, instance->sequenceDirection,
                        instance->imageIndex, instance->imageSpeed, instance->imageXScale, instance->imageYScale,
                        instance->imageAngle, instance->imageAlpha}) {
        Put<float>(buffer, field);
    }
    Put<uint32_t>(buffer, uint32_t(instance->imageBlend));
    Put<int32_t>(buffer, instance->maskIndex);
    Put<float>(buffer, instance->depth);
    for (float field : {instance->x, instance->y, instance->xStart, instance->yStart, instance->xPrevious,
                        instance->yPrevious, instance->GetDirection(), instance->GetSpeed(), instance->GetFriction(),
                        instance->GetGravityDirection(), instance->GetGravity(), instance->GetHSpeed(),
                        instance->GetVSpeed(), instance->bboxLeft, instance->bboxRight, instance->bboxTop,
                        instance->bboxBottom}) {
        Put<float>(buffer, field);
    }
    // Persistence gets a field of its own, although the flags written above carry it too.
    Put<int32_t>(buffer, (instance->instanceFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : instance->alarm) Put<int32_t>(buffer, alarm);
    const InstancePathState* path = instance->GetPathState();
    // The flag tells a reader whether the path and timeline fields follow; at 0 the record goes
    // straight on to the hover state.
    Put<int32_t>(buffer, path ? 1 : 0);
    if (path) {
        Put<int32_t>(buffer, path->pathIndex);
        for (float field : {path->pathPosition, path->pathPositionPrevious, path->pathSpeed, path->pathScale,
                            path->pathOrientation}) {
            Put<float>(buffer, field);
        }
        Put<int32_t>(buffer, path->pathEndAction);
        Put<float>(buffer, path->pathOriginX);
        Put<float>(buffer, path->pathOriginY);
        Put<int32_t>(buffer, path->timelineIndex);
        for (float field : {path->timelinePreviousPosition, path->timelinePosition, path->timelineSpeed}) {
            Put<float>(buffer, field);
        }
    }
    Put<int16_t>(buffer, int16_t(instance->hoverState));
    Put<float>(buffer, instance->cachedFrameCount);
    // The instance is its own root, so a variable holding it as an object is written with -1
    // instead of its id.
    return WriteMembers(buffer, instance, instance);
}

std::vector<CInstance*> Rollback_ManagedInstances() {
    std::vector<CInstance*> instances;
    // Without a room the list is empty, and a save then consists of a count of 0.
    if (!Run_Room) return instances;
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        const uint32_t flags = instance->instanceFlags;
        if ((flags & INSTANCE_FLAG_MANAGED) && !(flags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED |
                                                          INSTANCE_FLAG_DEACTIVATED))) {
            instances.push_back(instance);
        }
    });
    return instances;
}

bool Rollback_SaveInstances(IBuffer* buffer, int32_t*& instanceIds, int32_t& instanceIdsLength) {
    const std::vector<CInstance*> instances = Rollback_ManagedInstances();
    const int32_t count = int32_t(instances.size());
    // The ids are handed over before any record is written, so the caller owns the array even when
    // false is returned. Two instances with ids 7 and 9 give {2, 7, 9} and a length of 12 bytes.
    instanceIds = new int32_t[size_t(count) + 1];
    instanceIds[0] = count;
    for (int32_t i = 0; i < count; ++i) instanceIds[i + 1] = instances[size_t(i)]->id;
    instanceIdsLength = 4 * (count + 1);
    // One writer serves all the records; a new one for each instance would restart the object ids
    // at 0 and write shared objects twice.
    RollbackSerializer writer(instances);
    Put<int32_t>(buffer, count);
    for (CInstance* instance : instances) {
        if (!writer.WriteInstance(buffer, instance)) return false;
    }
    return true;
}
