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
// Writes every member of the struct into the instance; methods bound to the struct are bound to
// the instance.
void Instance_CopyObjectMembers(CInstance* instance, TVObjectBase* variables);
// instance_copy: a new instance with the source's state and a new id; null without a room.
CInstance* Command_InstanceCopy(CInstance* source, bool performEvents);
// instance_change: with performEvents the old object's Destroy and CleanUp (unless the instance is
// being destroyed) and the new object's PreCreate and Create run around the change.
void Command_InstanceChange(TVObjectBase* self, int32_t objectIndex, bool performEvents);
