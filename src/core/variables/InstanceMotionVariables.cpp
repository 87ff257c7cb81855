/*
 * Gives scripts an instance's builtin variables for position, speed, alarms, flags and depth, and
 * for its layer and sequence. Two tables bind the names to getters and setters, and each has its
 * own registration function. Assignments differ in what they set off: some only store a float or a
 * flag, others go through the instance's methods, and solid, depth and layer also keep the
 * collision index, the deferred depth list or the room's layers in step. A self that is no
 * instance is never written to.
 */
#include "core/variables/BuiltinGlobals.h"
#include "core/variables/InstanceVariableAccess.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/values/Double.h"

#include <cstring>

namespace {

// Flag rows take the number rounded to the nearest integer (halves to even): any nonzero result
// sets the flag.
bool Nonzero(const RValue* value) { return Variable_RoundToInt32(float(Variable_Number(value))) != 0; }

// Goes through SetPosition with the other coordinate unchanged, where xprevious and xstart are
// plain stores. SetY does the same for y.
bool SetX(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) instance->SetPosition(float(Variable_Number(value)), instance->y);
    return true;
}
bool SetY(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) instance->SetPosition(instance->x, float(Variable_Number(value)));
    return true;
}

// A reference to self; a struct's method reads -1.
bool GetId(CInstance* self, int32_t, RValue* result) {
    // Unlike the other getters here, this one has an answer for a self that is no instance, so it
    // returns true on both paths.
    if (CInstance* instance = Variable_Instance(self)) {
        Value_SetInstanceRef(result, instance->id);
    } else {
        Value_Free(result);
        Value_InitReal(result, -1);
    }
    return true;
}

// There are 12 alarms: any other index, negative ones too, means alarm 0.
int32_t AlarmIndex(int32_t index) { return uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT) ? index : 0; }

// AlarmIndex compares as unsigned, so one test covers both ends: -1 becomes 4294967295, which is
// not below 12, and alarm 0 is read, just as for index 12.
bool GetAlarm(CInstance* self, int32_t index, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    Value_Free(result);
    Value_InitReal(result, instance->GetAlarm(AlarmIndex(index)));
    return true;
}
// The count is cut off towards zero, not rounded as the flag rows are: 2.9 sets the alarm to 2.
// The index is folded as in GetAlarm, so both reach the same alarm.
bool SetAlarm(CInstance* self, int32_t index, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self))
        instance->SetAlarm(AlarmIndex(index), Double_TruncToInt32(Variable_Number(value)));
    return true;
}

bool SetSolid(CInstance* self, int32_t, const RValue* value) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return true;
    if (Nonzero(value)) {
        // Marking the box dirty along with solid makes the next reader recompute it, and the
        // queued update lets collision handling take in the instance. This happens even if it was
        // solid already.
        instance->instanceFlags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY;
        instance->QueueCollisionUpdate();
        return true;
    }
    // Clearing neither marks the box nor queues an update. What remains is whether the instance
    // leaves the collision index; one without an object leaves it.
    instance->instanceFlags &= ~INSTANCE_FLAG_SOLID;
    // Instances of objects that take part in collisions stay in the collision index.
    if (!instance->object || !(instance->object->flags & OBJECT_FLAGS_COLLIDES)) instance->RemoveFromCollision();
    return true;
}

template <uint32_t kFlag>
bool SetNonzeroFlag(CInstance* self, int32_t, const RValue* value) {
    // A negative number sets the flag here, as -1 is not 0, whereas 0.5 rounds to 0 and clears it.
    if (CInstance* instance = Variable_Instance(self)) Variable_SetFlag(instance, kFlag, Nonzero(value));
    return true;
}

// A new depth waits for the deferred changes, which move the instance between layers.
bool SetDepth(CInstance* self, int32_t, const RValue* value) {
    CInstance* instance = Variable_Instance(self);
    // Narrowed before the comparison because it is stored that way. As a float, 0.1 differs from
    // the double 0.1, so comparing the wide number would queue a change each time the same depth
    // is assigned.
    const float depth = float(Variable_Number(value));
    if (!instance || depth == instance->depth) return true;
    // The field changes at once, so a script reads back the new depth while the instance still
    // waits in the list for its move.
    instance->depth = depth;
    DepthChangeList.Add(instance);
    return true;
}

// Self's layer id while it is on a layer of the current room that a script or the room made; the
// layers the runner makes for depths are not named to scripts.
bool GetLayer(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    // The lookup is made only for an instance marked as a layer element and with a current room;
    // otherwise layer stays null and the answer is -1.
    const CLayer* layer = (instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT) && Run_Room
                              ? Layer_FindByID(Run_Room, instance->layer)
                              : nullptr;
    Value_Free(result);
    Value_InitReal(result, layer && !layer->dynamic ? instance->layer : -1);
    return true;
}
// Self leaves its layer and joins the one of that id when the room has it. Without a room there
// is no layer to leave, and nothing is stored.
bool SetLayer(CInstance* self, int32_t, const RValue* value) {
    CInstance* instance = Variable_Instance(self);
    if (!instance || !Run_Room) return true;
    // Leaving comes before the id is overwritten, since until then instance->layer still names the
    // layer being left.
    Layer_RemoveInstance(Run_Room, instance);
    // The id is kept even if the room has no such layer. The instance is then on none, and
    // GetLayer reads -1 because its lookup finds nothing.
    instance->layer = Double_TruncToInt32(Variable_Number(value));
    if (CLayer* layer = Layer_FindByID(Run_Room, instance->layer)) Layer_AddInstanceToLayer(Run_Room, layer, instance);
    return true;
}

// An instance outside a sequence reads as undefined, not as -1 or 0, so scripts can tell it from a
// real object.
bool GetSequenceInstance(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    if (instance->sequenceInstance) {
        Value_SetObject(result, instance->sequenceInstance);
    } else {
        Value_SetUndefined(result);
    }
    return true;
}

// Takes its truth value from the argument reader, not from Nonzero as visible and persistent do.
bool SetDrawnBySequence(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self))
        Variable_SetFlag(instance, INSTANCE_FLAG_DRAWABLE, Value_GetArgBool(value, 0));
    return true;
}

// Variable_GetField accepts a data member or a getter method, so x names a field while hspeed
// names GetHSpeed. Speeds, friction and gravity are assigned through the instance's setters; the
// previous and start positions are stored with no further effect.
const BuiltinVariableRow kMotionRows[] = {
    {"x", Variable_GetField<&CInstance::x>, SetX},
    {"y", Variable_GetField<&CInstance::y>, SetY},
    {"xprevious", Variable_GetField<&CInstance::xPrevious>, Variable_StoreFloat<&CInstance::xPrevious>},
    {"yprevious", Variable_GetField<&CInstance::yPrevious>, Variable_StoreFloat<&CInstance::yPrevious>},
    {"xstart", Variable_GetField<&CInstance::xStart>, Variable_StoreFloat<&CInstance::xStart>},
    {"ystart", Variable_GetField<&CInstance::yStart>, Variable_StoreFloat<&CInstance::yStart>},
    {"hspeed", Variable_GetField<&CInstance::GetHSpeed>, Variable_SetThrough<&CInstance::SetHSpeed>},
    {"vspeed", Variable_GetField<&CInstance::GetVSpeed>, Variable_SetThrough<&CInstance::SetVSpeed>},
    {"direction", Variable_GetField<&CInstance::GetDirection>, Variable_SetThrough<&CInstance::SetDirection>},
    {"speed", Variable_GetField<&CInstance::GetSpeed>, Variable_SetThrough<&CInstance::SetSpeed>},
    {"friction", Variable_GetField<&CInstance::GetFriction>, Variable_SetThrough<&CInstance::SetFriction>},
    {"gravity", Variable_GetField<&CInstance::GetGravity>, Variable_SetThrough<&CInstance::SetGravity>},
    {"gravity_direction", Variable_GetField<&CInstance::GetGravityDirection>,
     Variable_SetThrough<&CInstance::SetGravityDirection>},
    {"in_collision_tree", Variable_GetFlag<INSTANCE_FLAG_IN_COLLISION_TREE>, nullptr},
    {"object_index", Variable_GetField<&CInstance::objectIndex>, nullptr},
    {"id", GetId, nullptr},
    {"alarm", GetAlarm, SetAlarm},
    {"solid", Variable_GetFlag<INSTANCE_FLAG_SOLID>, SetSolid},
    {"visible", Variable_GetFlag<INSTANCE_FLAG_VISIBLE>, SetNonzeroFlag<INSTANCE_FLAG_VISIBLE>},
    {"managed", Variable_GetFlag<INSTANCE_FLAG_MANAGED>, nullptr},
    {"persistent", Variable_GetFlag<INSTANCE_FLAG_PERSISTENT>, SetNonzeroFlag<INSTANCE_FLAG_PERSISTENT>},
    {"depth", Variable_GetField<&CInstance::depth>, SetDepth},
};

// Kept apart from kMotionRows so that these names can be registered on their own. Only layer and
// drawn_by_sequence can be assigned.
const BuiltinVariableRow kLayerSequenceRows[] = {
    {"layer", GetLayer, SetLayer},
    {"in_sequence", Variable_GetFlag<INSTANCE_FLAG_IN_SEQUENCE>, nullptr},
    {"sequence_instance", GetSequenceInstance, nullptr},
    {"drawn_by_sequence", Variable_GetFlag<INSTANCE_FLAG_DRAWABLE>, SetDrawnBySequence},
};

}  // namespace

void Variable_RegisterInstanceMotion() { Variable_BuiltIn_AddRows(kMotionRows); }

void Variable_RegisterInstanceLayer() { Variable_BuiltIn_AddRows(kLayerSequenceRows); }
