/*
 * Writes the running game's state into debugger replies: status, the interpreter's frames,
 * instances, structs and arrays. Replies are positional, so the parts must keep their order, and a
 * part that is switched off still leaves a marker or a zero count. Values pass through
 * Debug_WriteValue, which remembers each collected object or array it sends; later requests for
 * structs and arrays are answered only for addresses found among those. Queued messages, relayed
 * text and the pending error are cleared once written, so each is delivered once.
 */
#include "debug/link/DebugDumps.h"

#include "core/frame/FrameLoop.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/DSHandleTables.h"
#include "debug/link/DebugState.h"
#include "debug/profiling/Profiler.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/Code.h"
#include "runtime/code/VariableNames.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Array.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "simulation/physics/PhysicsObject.h"
#include "sprites/SpriteTable.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <limits>

namespace {

// Variable ids below this are builtin variables; the game's own start here.
constexpr int32_t kVariableIdBase = 100000;
// Call frames sent per run of the interpreter at most.
constexpr int32_t kCallFrameLimit = 100;
// Render-state words of the frame information: the count word's value and the states sent.
constexpr uint32_t kRenderStateWords = 38;
// The three words left of the 38 are the draw colour, the draw alpha and a closing 0.
constexpr int32_t kRenderStatesSent = 35;
// Fields of the physics block of an instance.
constexpr int kPhysicsFields = 18;
// Objects remembered as sent on one connection.
constexpr size_t kSentObjectLimit = 65536;

// Addresses are sent as 64 bits whatever the platform's pointer size.
uint64_t AddressOf(const void* pointer) { return uint64_t(reinterpret_cast<uintptr_t>(pointer)); }

// An object reference: the instance id, else 0xFFFFFFFF and the object as a value.
void WriteInstanceReference(DebugWriter& out, TVObjectBase* object) {
    // An instance is named by its id alone; the debugger can ask for its details with that id.
    if (object && object->objectKind == OBJECT_KIND_INSTANCE) {
        out.U32(uint32_t(static_cast<CInstance*>(object)->id));
        return;
    }
    out.U32(0xFFFFFFFFu);
    // Borrows the object for the time of the write without taking a reference, so there is nothing
    // to destroy. A null object goes out as an unset value.
    RValue value{};
    if (object) {
        value.object = object;
        value.kind = VALUE_OBJECT;
    } else {
        value.kind = VALUE_UNSET;
    }
    Debug_WriteValue(out, &value);
}

void WriteMemory(DebugWriter& out) {
    int64_t used = 0, free = 0;
    MemoryManager_GetMemoryInfo(&used, &free, nullptr);
    const DebugLinkState& link = Debug_State();
    // The link's own relay buffer is taken off, so that the debugger's presence does not show up
    // in the game's memory use.
    used -= int64_t(link.relayMade ? kDebugRelayCapacity : 0);
    // The used size has only 32 bits on the wire and stops at the largest value instead of
    // wrapping; the free size has 64.
    out.U32(uint32_t(std::clamp<int64_t>(used, 0, std::numeric_limits<uint32_t>::max())));
    out.U64(uint64_t(std::max<int64_t>(free, 0)));
}

void WriteRelayedText(DebugWriter& out) {
    DebugLinkState& link = Debug_State();
    // Sending and clearing share one lock, so text that arrives in between cannot be lost. Callers
    // must not already hold it.
    std::lock_guard<std::mutex> lock(Debug_TextLock());
    out.String(link.relay.c_str());
    link.relay.clear();
}

void WriteObjectMembers(DebugWriter& out, TVObjectBase* object) {
    // The number of members written is known only after the walk, so a word is reserved here and
    // patched at the end. A null object, or one without members, leaves a count of 0.
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    if (object && object->members) {
        object->members->ForEach([&](TVObjectBase::MemberMap::Element& element) {
            out.S32(element.key);
            Debug_WriteValue(out, element.value);
            ++written;
        });
    }
    out.Patch(count, written);
}

void WriteGlobals(DebugWriter& out, bool enabled) {
    if (!enabled) {
        out.U32(0);
        return;
    }
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    if (g_GlobalObject && g_GlobalObject->members) {
        g_GlobalObject->members->ForEach([&](TVObjectBase::MemberMap::Element& element) {
            const RValue* value = element.value;
            const uint32_t kind = Value_Kind(value);
            // Builtin variables and unset globals are passed over.
            if (kind == VALUE_UNSET || element.key < kVariableIdBase) return;
            // Methods and containers are no data to show; the null test comes first because the
            // kind is read from the object.
            if (kind == VALUE_OBJECT && (!value->object || value->object->objectKind == OBJECT_KIND_METHOD ||
                                         value->object->objectKind == OBJECT_KIND_CONTAINER))
                return;
            // Global ids are sent relative to the base, so 100005 goes out as 5. The ids of
            // instance variables and locals are sent unshifted.
            out.S32(element.key - kVariableIdBase);
            Debug_WriteValue(out, value);
            ++written;
        });
    }
    out.Patch(count, written);
}

// The receiver tells these apart by position alone, and the order is not that of the structure
// kinds in requests: stacks come before maps here.
void WriteDsCounts(DebugWriter& out) {
    out.U32(uint32_t(DS_ListTable.count));
    out.U32(uint32_t(DS_StackTable.count));
    out.U32(uint32_t(DS_MapTable.count));
    out.U32(uint32_t(DS_QueueTable.count));
    out.U32(uint32_t(DS_PriorityTable.count));
    out.U32(uint32_t(DS_GridTable.count));
}

void WriteInstanceList(DebugWriter& out, bool enabled) {
    if (!enabled) {
        out.U32(0);
        return;
    }
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    if (Run_Room) {
        Run_Room->ForEachActive<1>([&](CInstance* instance) {
            out.U32(uint32_t(instance->id));
            out.U32(uint32_t(instance->objectIndex));
            ++written;
        });
    }
    out.Patch(count, written);
}

// Writes an instance's variables from both places they can live in. An id below variableTableEnd
// is sent as a bare number; one at or past it is sent as -1 followed by its name, because the
// number alone would not tell the debugger which variable it is.
void WriteInstanceVariables(DebugWriter& out, CInstance* instance) {
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    const int32_t end = Debug_State().variableTableEnd;
    auto visit = [&](int32_t id, const RValue* value) {
        // An unset variable is neither written nor counted.
        if (Value_Kind(value) == VALUE_UNSET) return;
        if (id < end) {
            out.S32(id);
        } else {
            out.S32(-1);
            out.String(Variable_GetName(0, id));
        }
        Debug_WriteValue(out, value);
        ++written;
    };
    // Slots hold the ids below their count (the legacy layout's), the member map the others.
    if (instance->slots) {
        // The slot's position is the variable's id.
        for (uint32_t i = 0; i < instance->slotCount; ++i) visit(int32_t(i), &instance->slots[i]);
    }
    if (instance->members) {
        instance->members->ForEach([&](TVObjectBase::MemberMap::Element& element) { visit(element.key, element.value); });
    }
    out.Patch(count, written);
}

// A builtin variable of the instance as a number, 0 when it reads anything else.
float BuiltinNumber(CInstance* instance, const char* name) {
    const int32_t id = Variable_BuiltIn_Find(name);
    if (id < 0 || !Variable_BuiltIns.rows[id].getter) return 0;
    RValue value{};
    // Starts as undefined, so a getter that stores nothing reads as 0.
    value.kind = VALUE_UNDEFINED;
    Variable_BuiltIns.rows[id].getter(instance, ARRAY_NO_INDEX, &value);
    const uint32_t kind = Value_Kind(&value);
    const float number = kind == VALUE_REAL || kind == VALUE_BOOL ? float(value.real)
                         : kind == VALUE_INT32                   ? float(value.v32)
                                                                 : 0.0f;
    // The getter may have returned something that owns memory, such as a string.
    Value_Destroy(&value);
    return number;
}

// The physics block: the body's switches and motion, or as many zeros without a body.
void WritePhysics(DebugWriter& out, CInstance* instance) {
    const b2Body* body = instance->physicsObject ? instance->physicsObject->body : nullptr;
    if (!body) {
        // Must write as many words as the full block below, or whatever follows would be misread.
        // A zero word reads as 0 for flags and floats alike.
        for (int i = 0; i < kPhysicsFields; ++i) out.U32(0);
        return;
    }
    out.U32(body->IsEnabled() ? 1 : 0);
    out.U32(body->IsFixedRotation() ? 1 : 0);
    out.F32(Physics_Degrees(body->GetAngularVelocity()));
    // Read through the builtin variables instead of the body, so the debugger shows the same
    // numbers as a script reading them.
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y"})
        out.F32(BuiltinNumber(instance, name));
    out.F32(Physics_Degrees(body->GetAngle()));
    out.U32(body->IsBullet() ? 1 : 0);
    out.F32(BuiltinNumber(instance, "phy_com_x"));
    out.F32(BuiltinNumber(instance, "phy_com_y"));
    out.U32(body->GetType() == b2_dynamicBody ? 1 : 0);
    out.U32(body->GetType() == b2_kinematicBody ? 1 : 0);
    // Box2D keeps the inertia about the body's origin: mass x |local centre|^2 + the inertia about it.
    out.F32(body->GetInertia());
    out.F32(body->GetMass());
    // Inverted: 1 means that the body is asleep.
    out.U32(body->IsAwake() ? 0 : 1);
}

// Writes the full record of one instance as a fixed sequence of fields, with the builtin state
// first and the variables last. No field is tagged, so adding, removing or moving one changes what
// the debugger reads for those after it.
void WriteInstance(DebugWriter& out, CInstance* instance) {
    out.U32(uint32_t(instance->id));
    out.U32(uint32_t(instance->objectIndex));
    for (float value : {instance->x, instance->y, instance->GetDirection(), instance->GetFriction(), instance->GetGravity(),
                        instance->GetGravityDirection(), instance->GetHSpeed(), instance->GetVSpeed(),
                        instance->GetSpeed(), instance->xPrevious, instance->yPrevious})
        out.F32(value);
    out.U32(uint32_t(instance->spriteIndex));
    out.F32(instance->imageAlpha);
    out.F32(instance->imageAngle);
    out.U32(uint32_t(instance->imageBlend));
    out.F32(instance->imageIndex);
    out.U32(uint32_t(instance->GetImageNumber()));
    out.F32(instance->imageSpeed);
    out.F32(instance->imageXScale);
    out.F32(instance->imageYScale);
    for (int32_t alarm : instance->alarm) out.U32(uint32_t(alarm));
    const InstancePathState* path = instance->GetPathState();
    out.U32(path ? uint32_t(path->pathIndex) : 0xFFFFFFFFu);
    out.F32(path ? path->pathPosition : 0.0f);
    out.F32(path ? path->pathPositionPrevious : 0.0f);
    out.U32(path ? uint32_t(path->pathEndAction) : 0);
    out.F32(path ? path->pathScale : 1.0f);
    out.F32(path ? path->pathSpeed : 0.0f);
    out.F32(path ? path->pathOrientation : 0.0f);
    out.F32(instance->xStart);
    out.F32(instance->yStart);
    out.U32((instance->instanceFlags & INSTANCE_FLAG_PERSISTENT) ? 1 : 0);
    out.F32(instance->depth);
    out.U32((instance->instanceFlags & INSTANCE_FLAG_VISIBLE) ? 1 : 0);
    out.S32(instance->maskIndex);
    out.U32((instance->instanceFlags & INSTANCE_FLAG_SOLID) ? 1 : 0);
    // The stored box is stale while this flag is set, so it is brought up to date before its edges
    // are read.
    if (instance->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) instance->ComputeBoundingBox(false);
    out.F32(instance->bboxTop);
    out.F32(instance->bboxBottom);
    out.F32(instance->bboxLeft);
    out.F32(instance->bboxRight);
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    // Scaled by the instance and signed: a sprite 32 wide at scale -2 gives -64. Without a sprite
    // the size and origin are 0.
    out.F32(sprite ? float(sprite->width) * instance->imageXScale : 0.0f);
    out.F32(sprite ? float(sprite->height) * instance->imageYScale : 0.0f);
    out.F32(sprite ? float(sprite->originX) * instance->imageXScale : 0.0f);
    out.F32(sprite ? float(sprite->originY) * instance->imageYScale : 0.0f);
    WritePhysics(out, instance);
    out.U32(path ? uint32_t(path->timelineIndex) : 0xFFFFFFFFu);
    out.U32((instance->instanceFlags & INSTANCE_FLAG_TIMELINE_RUNNING) ? 1 : 0);
    out.F32(path ? path->timelineSpeed : -1.0f);
    out.F32(path ? path->timelinePosition : -1.0f);
    out.U32((instance->instanceFlags & INSTANCE_FLAG_TIMELINE_LOOP) ? 1 : 0);
    // The one field here that depends on the protocol; an older debugger does not expect it.
    if (Debug_NewerProtocol()) out.F32(float(instance->layer));
    // An undefined value stands for no sequence, so a value is written in either case. The object
    // is borrowed, not owned.
    RValue sequence{};
    sequence.kind = VALUE_UNDEFINED;
    if (instance->sequenceInstance) {
        sequence.object = instance->sequenceInstance;
        sequence.kind = VALUE_OBJECT;
    }
    Debug_WriteValue(out, &sequence);
    WriteInstanceVariables(out, instance);
}

void WriteArguments(DebugWriter& out, int32_t count, const RValue* args) {
    out.U32(uint32_t(std::max(count, 0)));
    for (int32_t i = 0; i < count && args; ++i) Debug_WriteValue(out, &args[i]);
}

// The calls a run has open, newest first: each record under a function holds its caller's state.
uint32_t WriteCallFrames(DebugWriter& out, const VMExecFrame* frame) {
    uint32_t written = 0;
    // Records store positions as distances back from the end of the stack block. With a block of
    // 4096 bytes, a callerBase of 256 lies 3840 bytes from its start.
    const uint8_t* end = frame->stackBlock + frame->blockSize;
    const uint8_t* at = frame->base;
    // Bounds the walk by the frame's own depth as well as by the sending limit.
    const int32_t limit = std::min(frame->callDepth, kCallFrameLimit);
    for (int32_t i = 0; i < limit && at; ++i) {
        const VMCallRecord record = Bytecode_Load<VMCallRecord>(at);
        // A wrong guard or a missing code pointer means that this is no usable call record, so the
        // walk ends with what was written so far.
        if (record.guard != VM_CALL_GUARD || !record.callerCode) break;
        const VMBuffer* buffer = record.callerCode->bytecode;
        out.U64(buffer ? AddressOf(buffer->bytes) : 0);
        out.U32(uint32_t(record.callerPc));
        WriteInstanceReference(out, record.callerSelf);
        WriteInstanceReference(out, record.callerOther);
        // An offset of 0 or less means that the caller has no arguments on the stack.
        WriteArguments(out, record.callerArgumentCount,
                       record.callerArguments > 0 ? reinterpret_cast<const RValue*>(end - record.callerArguments) : nullptr);
        WriteObjectMembers(out, record.callerLocals);
        ++written;
        // A negative base marks the outermost call of this run.
        at = record.callerBase < 0 ? nullptr : end - record.callerBase;
    }
    return written;
}

// Writes the current arguments, then the open calls from the newest outwards, across nested runs
// of the interpreter that are linked through outer. The count covers the calls of all these runs
// together.
void WriteCallStack(DebugWriter& out, bool enabled) {
    if (!enabled) {
        // Takes the place of the argument count when the call stack is not wanted.
        out.U32(0xFFFFFFFFu);
        return;
    }
    WriteArguments(out, VM_Arguments.count, VM_Arguments.args);
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    for (const VMExecFrame* frame = VM_CurrentFrame; frame; frame = frame->outer) {
        // WriteFrameInfo has already sent the current frame's position, so only the outer runs add
        // an entry for themselves before their callers.
        if (frame != VM_CurrentFrame) {
            out.U64(AddressOf(frame->codeBytes));
            out.U32(uint32_t(frame->current));
            WriteInstanceReference(out, frame->self);
            WriteInstanceReference(out, frame->other);
            WriteArguments(out, frame->argumentCount, frame->arguments);
            WriteObjectMembers(out, frame->locals);
            ++written;
        }
        written += WriteCallFrames(out, frame);
    }
    out.Patch(count, written);
}

void WriteTextureList(DebugWriter& out, bool enabled) {
    // Both counts come before either list, so both words are reserved first, and they are present
    // even when the lists are switched off.
    const size_t textures = out.Placeholder();
    const size_t surfaces = out.Placeholder();
    if (!enabled) return;
    uint32_t textureCount = 0, surfaceCount = 0;
    for (int32_t i = 0; i < g_Textures.count; ++i) {
        if (!g_Textures.slots[i]) continue;
        out.S32(i);
        ++textureCount;
    }
    GR_Surface_ForEach([&](const SurfaceRecord& record) {
        out.S32(record.id);
        // A surface is sent with its texture, which lets the receiver match it to the texture list
        // above.
        out.S32(record.texture);
        ++surfaceCount;
    });
    out.Patch(textures, textureCount);
    out.Patch(surfaces, surfaceCount);
}

// Writes the detailed state of a paused game. The flags choose the optional parts: 0x01 instances,
// 0x02 render state, 0x04 textures, 0x08 globals, 0x10 locals, 0x20 the self instance and 0x40 the
// call stack.
void WriteFrameInfo(DebugWriter& out, int32_t flags) {
    if (const VMExecFrame* frame = VM_CurrentFrame) {
        out.U64(AddressOf(frame->codeBytes));
        out.U32(uint32_t(frame->current));
        WriteInstanceReference(out, frame->self);
        WriteInstanceReference(out, frame->other);
        if (flags & 0x10) {
            WriteObjectMembers(out, frame->locals);
        } else {
            out.U32(0);
        }
        // A self that is a struct gets 0 here; its reference above already carries its address.
        if ((flags & 0x20) && frame->self && frame->self->objectKind == OBJECT_KIND_INSTANCE) {
            out.U32(1);
            WriteInstance(out, static_cast<CInstance*>(frame->self));
        } else {
            out.U32(0);
        }
        WriteCallStack(out, (flags & 0x40) != 0);
    } else {
        // An all-ones address says that no code is running, and the self, locals and call stack
        // are then absent altogether.
        out.U64(0xFFFFFFFFFFFFFFFFull);
    }
    WriteGlobals(out, (flags & 0x08) != 0);
    WriteRelayedText(out);
    WriteDsCounts(out);
    WriteInstanceList(out, (flags & 0x01) != 0);
    if (flags & 0x02) {
        out.U32(kRenderStateWords);
        for (int32_t state = 1; state <= kRenderStatesSent; ++state) out.U32(g_RenderStates.GetRenderState(state));
        out.U32(GR_Draw_Get_Colour());
        out.U32(uint32_t(g_DrawState.alpha));
        out.U32(0);
    } else {
        out.U32(0);
    }
    WriteTextureList(out, (flags & 0x04) != 0);
    DebugLinkState& link = Debug_State();
    out.String(link.hasPendingError ? link.pendingError.c_str() : "");
    link.pendingError.clear();
    // The text and its flag are cleared together, so that the next reply sends an empty string
    // until another error is recorded.
    link.hasPendingError = false;
}

// The struct's members and those of its prototypes, by name; the root prototype and method
// structs are left out.
void WriteStructVariables(DebugWriter& out, TVObjectBase* object) {
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    // Starts with the object's own members and moves outwards. A name that exists on the object
    // and on a prototype is written twice, the object's own first.
    for (TVObjectBase* at = object; at; at = at->prototype) {
        // Stops at the root prototype, but an object that has no prototype itself is still shown.
        if (at != object && !at->prototype) break;
        if (at->className && std::strcmp(at->className, "[[Method]]") == 0) continue;
        if (!at->members) continue;
        at->members->ForEach([&](TVObjectBase::MemberMap::Element& element) {
            RValue* value = element.value;
            if (Value_Kind(value) == VALUE_UNSET) return;
            out.String(Variable_GetName(0, element.key));
            if (Value_Kind(value) == VALUE_UNDEFINED) {
                Debug_WriteValue(out, value);
            } else {
                RValue copy{};
                copy.kind = VALUE_UNDEFINED;
                // Reads the member with the requested object passed along, also when the member
                // was found on a prototype. The result goes into a local copy, which must be
                // destroyed after writing.
                Array_GetElement(&copy, value, object, ARRAY_NO_INDEX, false, false);
                Debug_WriteValue(out, &copy);
                Value_Destroy(&copy);
            }
            ++written;
        });
    }
    out.Patch(count, written);
}

}  // namespace

// Notes the object's collector slot under its address, so that a later request can be checked. An
// object without a slot could not be checked and is not remembered.
void Debug_RememberSent(TVObjectBase* object) {
    if (!object || object->gcSlot < 0) return;
    auto& sent = Debug_State().sentObjects;
    // A long session sends many objects: past the limit the ones the collector let go are
    // forgotten, and if that is not enough, all of them.
    if (sent.size() >= kSentObjectLimit) {
        std::erase_if(sent, [](const auto& entry) { return !Debug_FindSent(entry.first); });
        if (sent.size() >= kSentObjectLimit) sent.clear();
    }
    // Overwrites an older entry, so an address reused by a new object gets the new object's slot.
    sent[AddressOf(object)] = object->gcSlot;
}

// Turns an address from the debugger back into an object, or null when it was not sent on this
// connection or the object is gone. The number is only compared: the pointer returned comes from
// the slot table.
TVObjectBase* Debug_FindSent(uint64_t address) {
    const auto& sent = Debug_State().sentObjects;
    const auto found = sent.find(address);
    if (address == 0 || found == sent.end()) return nullptr;
    // The slot table is read, never the object: a freed object has left its slot.
    const int32_t slot = found->second;
    // A slot may have been given to another object since, so its present address must match too.
    // If a new object has both the same slot and the same address, that live object is returned.
    if (slot < 0 || slot >= g_GCSlotTable.capacity || AddressOf(g_GCSlotTable.entries[slot]) != address) return nullptr;
    return g_GCSlotTable.entries[slot];
}

// Writes the kind word and then a payload whose shape depends on it. Arrays and objects go out as
// addresses, not contents, which keeps values short and stops cycles from recursing; the debugger
// asks for the contents separately.
void Debug_WriteValue(DebugWriter& out, const RValue* value) {
    out.U32(value->kind);
    // The upper four bits are sent with the kind but play no part in choosing the payload.
    switch (value->kind & 0x0FFFFFFFu) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out.F64(value->real);
        break;
    case VALUE_STRING:
        // Tells a missing string, passed as null, from a string without text, passed as empty.
        out.String(value->str ? (value->str->text ? value->str->text : "") : nullptr);
        break;
    case VALUE_ARRAY:
        Debug_RememberSent(value->array);
        out.U64(uint64_t(value->v64));
        break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        out.U64(uint64_t(value->v64));
        break;
    case VALUE_OBJECT:
        Debug_RememberSent(value->object);
        out.U64(AddressOf(value->object));
        out.S32(value->object ? value->object->objectKind : 0);
        break;
    case VALUE_INT32:
        out.S32(value->v32);
        break;
    // Kinds without a payload, such as undefined and unset, are complete with the kind word.
    default:
        break;
    }
}

void Debug_SendStatus(DebugReader& in, DebugWriter& out) {
    const uint32_t echo = in.U32();
    const int32_t switches = in.S32();
    // Both fields are read before anything is written or cleared, so a refused request loses no
    // samples or messages.
    if (in.Failed()) return;
    DebugLinkState& link = Debug_State();
    out.U32(link.paused ? 1 : 0);
    out.U32(echo);
    if (Debug_NewerProtocol()) {
        // The newer protocol receives each rate sample since the last status and the current frame
        // rate; the older one receives a single average, for example 120 / 2 = 60.
        out.U32(uint32_t(link.rateSamples.size()));
        for (float sample : link.rateSamples) out.F32(sample);
        out.S32(Run_FrameClock.fps);
        link.rateSamples.clear();
    } else {
        out.S32(link.rateCount > 0 ? int32_t(link.rateSum / float(link.rateCount)) : 0);
        link.rateSum = 0;
        link.rateCount = 0;
    }
    WriteMemory(out);
    if (Debug_NewerProtocol()) {
        // This lock must be released before WriteRelayedText, which takes the same mutex and would
        // otherwise block on it.
        std::lock_guard<std::mutex> lock(Debug_TextLock());
        out.U16(uint16_t(link.messages.size()));
        for (const DebugMessage& message : link.messages) {
            out.U16(message.category);
            // The length includes the closing zero byte, which is sent as well: "abc" gives 4.
            out.U32(uint32_t(message.text.size() + 1));
            out.Raw(message.text.c_str(), message.text.size() + 1);
        }
        link.messages.clear();
        link.messagesDropped = false;
    }
    WriteRelayedText(out);
    Profiler::SetEnabled((switches & 1) != 0);
    // Reversed sense: setting bit 2 turns the frame wait off, and clearing it turns it on again.
    Run_FrameClock.waitEnabled = (switches & 2) == 0;
    // Appends to the reply's bytes directly, after the fixed fields.
    Profiler::SendToDebugger(out.Bytes());
}

void Debug_SendFrameInfo(DebugReader& in, DebugWriter& out) {
    const int32_t flags = in.S32();
    if (in.Failed()) return;
    const DebugLinkState& link = Debug_State();
    out.U32(link.paused ? 1 : 0);
    // A running game gets the short form, with no memory, frame, texture or error part. The first
    // word tells the receiver which form follows.
    if (!link.paused) {
        WriteGlobals(out, (flags & 0x08) != 0);
        WriteDsCounts(out);
        WriteInstanceList(out, (flags & 0x01) != 0);
        return;
    }
    WriteMemory(out);
    WriteFrameInfo(out, flags);
}

void Debug_SendInstances(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(4);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint32_t id = in.U32();
        out.U32(id);
        // Ids from 0x80000000 up are negative as int32_t and count as not found without a lookup.
        CInstance* instance = int32_t(id) < 0 ? nullptr : Instance_FindById(int32_t(id));
        if (!instance) {
            out.U32(0);
            continue;
        }
        out.U32(1);
        WriteInstance(out, instance);
    }
}

void Debug_SendStructs(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(8);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint64_t address = in.U64();
        out.U64(address);
        TVObjectBase* object = Debug_FindSent(address);
        if (!object) {
            // Answers 0 for an address that was never sent on this connection or whose object has
            // been collected since.
            out.U32(0);
            continue;
        }
        out.U32(1);
        WriteStructVariables(out, object);
    }
}

void Debug_SendArrays(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(12);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint64_t address = in.U64();
        // This word is not used, but it has to be consumed: an entry is 12 bytes, and the next
        // address would otherwise be read from the wrong place.
        in.S32();
        out.U64(address);
        TVObjectBase* object = Debug_FindSent(address);
        // The address may belong to a struct that was sent earlier, so the kind is tested before
        // the cast.
        auto* array = object && object->objectKind == OBJECT_KIND_ARRAY ? static_cast<RefDynamicArrayOfRValue*>(object) : nullptr;
        const int32_t n = array && array->items ? std::max(array->length, 0) : 0;
        // The array is sent whole, so the length appears twice with a 0 between. An unknown
        // address or an empty array gives three zeros and no values.
        out.U32(uint32_t(n));
        out.U32(0);
        out.U32(uint32_t(n));
        for (int32_t k = 0; k < n; ++k) Debug_WriteValue(out, &array->items[k]);
    }
}
