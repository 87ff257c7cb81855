#pragma once

#include <cstdint>

class CInstance;
struct TVObjectBase;

// The last instance id handed out; every new instance and every placed-instance record made at
// run time takes the next one.
extern int32_t LastInstanceId;
void Instance_SetLastId(int32_t id);
int32_t Instance_TakeNextId();

// Set when an instance of the active list (index 0) or of the deactivated list (index 1) was
// destroyed or the lists were rebuilt; the instance-count queries read and clear them.
extern uint8_t InstanceListChangeMarks[2];
// Instances destroyed since the room last swept them out.
extern int32_t Instance_DestroyedCount;

// instance_create_depth: an instance of the object in the running room, its PreCreate event, the
// struct's members, its Create event. Null without a room or for an object that does not exist.
CInstance* Command_InstanceCreateDepth(int32_t objectIndex, float x, float y, float depth,
                                       TVObjectBase* sequenceInstance, TVObjectBase* variables);
// instance_create_layer: the same on a layer of the running room, found by id or by name (ignoring
// case). A missing id writes a console line, a missing name reports an error; both give null.
CInstance* Command_InstanceCreateLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       TVObjectBase* sequenceInstance, TVObjectBase* variables);
CInstance* Command_InstanceCreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                             TVObjectBase* sequenceInstance, TVObjectBase* variables);
// Writes every member of the struct into the instance; methods bound to the struct are bound to
// the instance.
void Instance_CopyObjectMembers(CInstance* instance, TVObjectBase* variables);
// instance_copy: a new instance with the source's state and a new id; null without a room.
CInstance* Command_InstanceCopy(CInstance* source, bool performEvents);
// instance_change: with performEvents the old object's Destroy and CleanUp (unless the instance is
// being destroyed) and the new object's PreCreate and Create run around the change.
void Command_InstanceChange(TVObjectBase* self, int32_t objectIndex, bool performEvents);
// position_change: instance_change for every live instance of the running room's active list whose
// shape covers the point.
void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);
// position_destroy: Destroy and CleanUp once for every such instance.
void Command_PositionDestroy(float x, float y);

// A region of the room for the region builtins: right and bottom are left + width and top + height.
struct InstanceRegion {
    float left, top, right, bottom;
    bool inside;  // act on what overlaps the region, else on what lies wholly outside it
};

// Deactivation: every live instance of the room, of the target, or of the region; with notMe, self
// is active again afterwards (when it is neither destroyed nor held back).
void Command_InstanceDeactivateAll(TVObjectBase* self, bool notMe);
void Command_InstanceDeactivateObject(TVObjectBase* self, TVObjectBase* other, int32_t target);
void Command_InstanceDeactivateRegion(TVObjectBase* self, const InstanceRegion& region, bool notMe);
// Activation: every deactivated instance of the room, of the target, or of the region. An instance
// without sprite and mask meets the region by its position.
void Command_InstanceActivateAll();
void Command_InstanceActivateObject(TVObjectBase* self, TVObjectBase* other, int32_t target);
void Command_InstanceActivateRegion(const InstanceRegion& region);
