/*
 * Rebuilds instances from a byte section by walking the same bytes twice. A checking pass makes
 * nothing and refuses counts and records that the bytes cannot hold; a second pass with a fresh
 * cursor then makes arrays, structs, curves and methods and fills the instances. An instance
 * record is a run of fixed fields followed by a member list, whose values recurse into arrays and
 * objects. Both passes share the reading code and must consume the same bytes, so each read has to
 * happen whether or not there is something to store into. References to instances that cannot be
 * found yet are queued, and the room loader settles them after the last record.
 */
#include "network/rollback/RollbackDeserializer.h"

#include "core/builtins/InstanceBuiltins.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/IBuffer.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "network/rollback/RunnerRollback.h"
#include "network/rollback/RollbackStateFormat.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace {

// The fewest bytes each kind of record can take, to tell a count that the bytes left cannot hold.
constexpr int64_t kMinValueBytes = 4;
// A member takes at least the zero byte that ends its name and the four-byte kind word of its
// value, so 5 bytes. Three members therefore need at least 15.
constexpr int64_t kMinMemberBytes = 1 + kMinValueBytes;
constexpr int64_t kPointBytes = 6 * 4;
// The byte that ends the name, then type, iterations and point count: 13 bytes.
constexpr int64_t kMinChannelBytes = 1 + 3 * 4;
// The fixed part of an instance record up to the path flag, and of its path record.
constexpr int64_t kInstanceHeadBytes = 4 * 45 + 4;
// Thirteen four-byte fields, 52 bytes. It has to match the reads under hasPath in ReadInstance.
constexpr int64_t kPathBytes = 4 * 13;

bool LiveInstance(const CInstance* instance) {
    return instance && !(instance->instanceFlags & INSTANCE_FLAG_DESTROYED);
}

// Where an instance section starts: the buffer's position, or its end for a position outside it.
int64_t SectionStart(const IBuffer* buffer) {
    // In a buffer of 100 bytes, positions -1 and 101 both give 100, which leaves an empty section
    // and not a read out of bounds.
    return buffer->position >= 0 && buffer->position <= buffer->size ? buffer->position : buffer->size;
}

// A curve's channels and a channel's points alike: the parent (null while checking or when it
// could not be made) gets a list of `count` new children, each added before readChild reads it;
// without a parent readChild reads the bytes into nothing. The parent is marked changed once all
// are read.
template <typename Parent, typename Child, typename ReadChild>
bool ReadChildList(Parent* parent, Child** Parent::*list, int32_t Parent::*listCount, int32_t count,
                   ReadChild&& readChild) {
    // The callers have already tested count against the bytes left, so the size of the input
    // bounds this allocation.
    if (parent && count > 0) {
        void* slots = MemoryManager_Alloc(sizeof(Child*) * size_t(count), __FILE__, __LINE__, true);
        parent->*list = static_cast<Child**>(slots);
    }
    for (int32_t i = 0; i < count; ++i) {
        Child* child = parent ? new Child() : nullptr;
        // The list's count grows with each child and not at the end, so a read that fails midway
        // leaves a count that covers just the children made.
        if (parent) {
            (parent->*list)[(parent->*listCount)++] = child;
            GC_WriteBarrier(parent, child);
        }
        if (!readChild(child)) return false;
    }
    if (parent) parent->MarkChanged();
    return true;
}

// Gives a curve or channel its own copy of the name read (none when the record had none).
void ReplaceName(char*& name, const char* read) {
    MemoryManager_Free(name);
    name = read ? MemoryManager_StrDup(read) : nullptr;
}

// A curve point's six fields, read into the point when there is one.
void ReadPoint(RollbackStateCursor& cursor, CCurvePoint* point) {
    float fields[6];
    for (float& field : fields) field = cursor.Get<float>();
    // The test comes after the reads, so that the cursor moves on by 24 bytes with or without a
    // point.
    if (!point) return;
    point->posx = fields[0];
    point->value = fields[1];
    point->inHandleX = fields[2];
    point->inHandleY = fields[3];
    point->outHandleX = fields[4];
    point->outHandleY = fields[5];
    point->MarkChanged();
}

}  // namespace

// Returns a pointer into the data itself, valid only as long as those bytes are. With 'a', 'b', 0
// at position 10 the result points at 10 and the position becomes 13. When no zero byte is left
// the cursor fails, so a string can never run past the end.
const char* RollbackStateCursor::Text() {
    if (failed_) return nullptr;
    const void* end = std::memchr(data_ + position_, 0, size_t(size_ - position_));
    if (!end) {
        failed_ = true;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(data_ + position_);
    position_ = static_cast<const uint8_t*>(end) - data_ + 1;
    return text;
}

// Only tests, without moving the position. A failure sticks: once set, each later call answers
// false too. Comparing with the bytes left, and not adding to the position, keeps a huge request
// from overflowing.
bool RollbackStateCursor::Need(int64_t bytes) {
    if (failed_ || bytes < 0 || bytes > size_ - position_) failed_ = true;
    return !failed_;
}

// An empty id table switches off the ordinal translation in ReadValue: reference numbers are then
// used as they stand.
RollbackDeserializer::RollbackDeserializer(std::vector<int32_t> idsByOrdinal, bool checking)
    : idsByOrdinal_(std::move(idsByOrdinal)), checking_(checking) {}

// The first reason is kept, since it lies closest to the bad bytes, and outer levels may refuse
// again on the way out. The result is always false, so a caller can return the call directly.
bool RollbackDeserializer::Refuse(const char* reason) {
    if (refusal_.empty()) refusal_ = reason;
    return false;
}

// A fixup holds the address of the value to fill in later. When that value is handed on from a
// local to its lasting cell, the address has to follow, or the later write would go to the dead
// local.
void RollbackDeserializer::MoveFixup(const RValue* from, RValue* to) {
    for (Fixup& fixup : fixups_) {
        if (fixup.place == from) fixup.place = to;
    }
}

// Needed before a local value goes out of scope: a fixup left on it would make ResolveFixups write
// through a dangling address.
void RollbackDeserializer::DropFixups(const RValue* place) {
    fixups_.erase(std::remove_if(fixups_.begin(), fixups_.end(), [&](const Fixup& f) { return f.place == place; }),
                  fixups_.end());
}

// Reads a kind word and then the payload that its masked bits call for. While checking, the
// payload goes into a scratch value, so out may be null then. The container is the object that
// write barriers name as the holder of whatever is read, and root is the instance whose record
// this is.
bool RollbackDeserializer::ReadValue(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container,
                                     RValue* out) {
    // Arrays and objects come back here for their contents, so the depth count bounds the
    // recursion and with it the stack. Refusing before the increment keeps the count balanced.
    if (depth_ > kRollbackMaxNesting) return Refuse("Rollback state nests too deeply (malformed input?).");
    const uint32_t word = uint32_t(cursor.Get<int32_t>());
    if (cursor.Failed()) return Refuse("Rollback state ends inside a value (malformed input?).");
    RValue scratch;
    RValue* value = checking_ ? &scratch : out;
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    ++depth_;
    bool ok = true;
    switch (word & VALUE_KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL: value->real = cursor.Get<double>(); break;
    case VALUE_STRING: {
        const char* text = cursor.Text();
        if (text && !checking_) Value_InitString(value, text);
        break;
    }
    case VALUE_ARRAY: ok = ReadArray(cursor, root, container, value); break;
    case VALUE_PTR:
    case VALUE_INT64: value->v64 = int64_t(cursor.Get<uint64_t>()); break;
    case VALUE_UNDEFINED:
    case VALUE_NULL: break;
    case VALUE_OBJECT: ok = ReadObject(cursor, root, container, value); break;
    case VALUE_INT32: value->v32 = cursor.Get<int32_t>(); break;
    case VALUE_REF: {
        int32_t number = cursor.Get<int32_t>();
        // With the table {100005, 100009}, ordinal 1 becomes 100009 and ordinal 2 is refused.
        if (!idsByOrdinal_.empty()) {
            if (number < 0 || size_t(number) >= idsByOrdinal_.size()) {
                ok = Refuse("Rollback state names an instance ordinal beyond the instances saved (malformed input?).");
            } else {
                number = idsByOrdinal_[size_t(number)];
            }
        }
        value->v64 = int64_t(number) | int64_t(VALUE_INSTANCE_REF_TAG);
        break;
    }
    // An unknown kind is taken to have no payload and does not refuse the state. It is reported in
    // the reading pass only, so the message does not appear twice.
    default:
        if (!checking_) g_DebugConsole->Output("Invalid RValue in deserialisation.\n");
        break;
    }
    --depth_;
    if (cursor.Failed()) ok = Refuse("Rollback state ends inside a value (malformed input?).");
    // Written last, over what the helpers stored, so bits outside the mask are kept as saved. A
    // null object record, for one, returns before ReadObject sets a kind; it gets its object kind
    // here, over the payload zeroed above.
    if (!checking_) value->kind = word;
    return ok;
}

bool RollbackDeserializer::ReadArray(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container,
                                     RValue* out) {
    const uint8_t header = cursor.Get<uint8_t>();
    switch (header) {
    // A recorded array carries an id by which later records can name it; an anonymous one has no
    // id in the bytes, so none may be read.
    case ROLLBACK_REF_NEW:
    case ROLLBACK_REF_ANONYMOUS: {
        const bool record = header == ROLLBACK_REF_NEW;
        const int32_t id = record ? cursor.Get<int32_t>() : 0;
        return ReadArrayBody(cursor, root, out, record, id);
    }
    case ROLLBACK_REF_EARLIER: {
        const int32_t id = cursor.Get<int32_t>();
        // The checking pass makes no objects and so has no table to look in; reading the id is all
        // it can do.
        if (checking_) return true;
        const auto found = objectsById_.find(id);
        // The table holds arrays and other objects side by side, so the kind must be tested before
        // the cast.
        if (found == objectsById_.end() || found->second->objectKind != OBJECT_KIND_ARRAY) {
            g_DebugConsole->Output("RefID %d has no object (malformed input?).\n", id);
            return true;
        }
        auto* array = static_cast<RefDynamicArrayOfRValue*>(found->second);
        // The array now sits in one more place, which is counted as a reference of its own.
        array->AddRef();
        Value_InitArray(out, array);
        GC_WriteBarrier(container, array, out);
        return true;
    }
    default:
        // No array is ever the root instance.
        if (!checking_) g_DebugConsole->Output("Invalid ReferenceKind %d (malformed input?).\n", int32_t(header));
        return true;
    }
}

bool RollbackDeserializer::ReadArrayBody(RollbackStateCursor& cursor, CInstance* root, RValue* out, bool record,
                                         int32_t id) {
    const int32_t length = cursor.Get<int32_t>();
    // Tested before anything is made: a length of 1000 needs at least 4000 bytes, so with 200 left
    // it is refused and Resize never sees it.
    if (!cursor.Holds(length, kMinValueBytes)) {
        return Refuse("Rollback state holds an array length its bytes cannot hold (malformed input?).");
    }
    RefDynamicArrayOfRValue* array = nullptr;
    if (!checking_) {
        array = Array_Create();
        array->owner = root;
        // Sized in full before the items are read, because a fixup may keep the address of an item
        // and growing the array later could move it.
        array->Resize(length);
        Value_InitArray(out, array);
        // Recorded ahead of its items, so that an item can refer back to the array that contains
        // it.
        if (record) objectsById_[id] = array;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (!ReadValue(cursor, root, array, checking_ ? nullptr : array->ItemAt(i))) return false;
    }
    return true;
}

// Null is an ordinary result here: while checking, for a method and for an unknown kind. ReadBody
// accepts it and still reads the record's bytes.
TVObjectBase* RollbackDeserializer::Create(int32_t objectKind, TVObjectBase* container) {
    if (checking_) return nullptr;
    TVObjectBase* object = nullptr;
    switch (objectKind) {
    case OBJECT_KIND_STRUCT: {
        RValue value;
        Value_InitUnset(&value);
        Struct_Create(&value);
        object = value.object;
        object->className = "___struct___";
        break;
    }
    case OBJECT_KIND_ANIM_CURVE: object = g_AnimCurveManager.CreateCurve(); break;
    case OBJECT_KIND_ANIM_CURVE_CHANNEL: object = new CAnimCurveChannel(); break;
    case OBJECT_KIND_CURVE_POINT: object = new CCurvePoint(); break;
    case OBJECT_KIND_METHOD: return nullptr;  // made from its record, by the method builtin
    default: g_DebugConsole->Output("No idea how to create OBJECT_KIND=%d.\n", objectKind); return nullptr;
    }
    GC_WriteBarrier(container, object);
    return object;
}

bool RollbackDeserializer::ReadObject(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container,
                                      RValue* out) {
    const int32_t isNull = cursor.Get<int32_t>();
    // Nothing follows the flag of a null object, not even a kind.
    if (isNull == 1) return true;
    const int32_t objectKind = cursor.Get<int32_t>();
    if (cursor.Failed()) return Refuse("Rollback state ends inside an object (malformed input?).");
    // A null object is the starting state; it remains if the reference below cannot be resolved or
    // the object cannot be made.
    if (!checking_) {
        out->kind = VALUE_OBJECT;
        out->object = nullptr;
    }
    if (objectKind == OBJECT_KIND_INSTANCE) {
        const int32_t id = cursor.Get<int32_t>();
        const int32_t objectIndex = cursor.Get<int32_t>();
        if (checking_ || cursor.Failed()) return true;
        // An id of -1 stands for the instance being read.
        CInstance* instance = id == -1 ? root : Instance_FindById(id);
        if (LiveInstance(instance)) {
            out->object = instance;
        } else {
            // The address of out is kept, so out must stay in place until ResolveFixups, or be
            // followed with MoveFixup or given up with DropFixups. The object index serves only
            // the message for an instance that is never found.
            fixups_.push_back({out, id, objectIndex});
        }
        return true;
    }
    const uint8_t header = cursor.Get<uint8_t>();
    switch (header) {
    case ROLLBACK_REF_NEW:
    case ROLLBACK_REF_ANONYMOUS: {
        const bool record = header == ROLLBACK_REF_NEW;
        const int32_t id = record ? cursor.Get<int32_t>() : 0;
        // Whatever this returns, the body has to be read, or the cursor would stand in the middle
        // of the record.
        TVObjectBase* object = Create(objectKind, container);
        return ReadBody(cursor, root, container, objectKind, object, out, id, record);
    }
    case ROLLBACK_REF_EARLIER: {
        const int32_t id = cursor.Get<int32_t>();
        if (checking_ || cursor.Failed()) return true;
        const auto found = objectsById_.find(id);
        if (found == objectsById_.end()) {
            g_DebugConsole->Output("RefID %d has no object (malformed input?).\n", id);
        } else {
            out->object = found->second;
            GC_WriteBarrier(container, found->second, out);
        }
        return true;
    }
    // The instance that owns the record is known to the reader, so this reference carries no id.
    case ROLLBACK_REF_ROOT:
        if (!checking_) out->object = root;
        return true;
    default:
        if (!checking_) g_DebugConsole->Output("Invalid ReferenceKind %d (malformed input?).\n", int32_t(header));
        return true;
    }
}

TVObjectBase* RollbackDeserializer::MakeMethod(TVObjectBase* container, int32_t functionIndex, RValue* self) {
    // The method builtin reports an index it cannot call; here that only leaves no method.
    RValue arguments[2];
    Value_InitObject(&arguments[0], container);
    Value_InitReal(&arguments[1], functionIndex);
    RValue made;
    Value_InitUnset(&made);
    // The former setting is put back, not simply false, so that a caller that already suppresses
    // errors keeps doing so.
    const bool suppressed = Error_Suppress;
    Error_Suppress = true;
    Method_Builtin(made, container, container, 2, arguments);
    Error_Suppress = suppressed;
    if (Value_Kind(&made) != VALUE_OBJECT || !made.object || !TVObjectBase::IsMethod(made.object)) return nullptr;
    auto* method = static_cast<CScriptRef*>(made.object);
    // Whatever the builtin bound gives way to the saved self, or to unset when self holds no
    // object.
    Value_Free(&method->boundSelf);
    if (Value_Kind(self) == VALUE_OBJECT && self->object) {
        Value_InitObject(&method->boundSelf, self->object);
        MoveFixup(self, &method->boundSelf);
        GC_WriteBarrier(method, self->object, &method->boundSelf);
    } else {
        Value_InitUnset(&method->boundSelf);
    }
    return method;
}

bool RollbackDeserializer::ReadBody(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container,
                                    int32_t objectKind, TVObjectBase* object, RValue* out, int32_t id, bool record) {
    // Recorded before the contents are read, so that a member can refer back to its own object. A
    // method does not exist yet at this point; it is recorded below, once its self has been read.
    if (record && object) objectsById_[id] = object;
    switch (objectKind) {
    case OBJECT_KIND_METHOD: {
        const int32_t functionIndex = cursor.Get<int32_t>();
        const int32_t bound = cursor.Get<int32_t>();
        ScopedValue self;
        // The self value is in the bytes only when bound is 1. Its fixups point at this local,
        // which ends with the case, so they must be moved or dropped before then.
        const bool read = bound != 1 || ReadValue(cursor, root, container, self.get());
        const bool whole = read && !cursor.Failed();
        if (whole && !checking_) {
            object = MakeMethod(container, functionIndex, self.get());
            if (record && object) objectsById_[id] = object;
        }
        // A reference that no method took goes with the value.
        DropFixups(self.get());
        if (!read) return false;
        if (!whole) return Refuse("Rollback state ends inside a method (malformed input?).");
        break;
    }
    case OBJECT_KIND_ANIM_CURVE: {
        const char* name = cursor.Text();
        const int32_t channelCount = cursor.Get<int32_t>();
        const int32_t fromData = cursor.Get<int32_t>();
        // The test applies in both passes and also when the curve is null, so the channel loop
        // cannot be sent round by a count the data does not back.
        if (!cursor.Holds(channelCount, kMinChannelBytes)) {
            return Refuse("Rollback state holds a curve its bytes cannot hold (malformed input?).");
        }
        auto* curve = static_cast<CAnimCurve*>(object);
        if (curve) {
            ReplaceName(curve->name, name);
            curve->fromData = fromData ? 1 : 0;
        }
        const bool read = ReadChildList(curve, &CAnimCurve::channels, &CAnimCurve::channelCount, channelCount,
                                        [&](CAnimCurveChannel* channel) { return ReadCurveChannel(cursor, channel); });
        if (!read) return false;
        break;
    }
    case OBJECT_KIND_ANIM_CURVE_CHANNEL:
        if (!ReadCurveChannel(cursor, static_cast<CAnimCurveChannel*>(object))) return false;
        break;
    case OBJECT_KIND_CURVE_POINT:
        // A point that stands on its own needs this test; points inside a channel are covered by
        // the channel's test of its point count.
        if (!cursor.Need(kPointBytes)) return Refuse("Rollback state ends inside a curve point (malformed input?).");
        ReadPoint(cursor, static_cast<CCurvePoint*>(object));
        break;
    default: break;
    }
    // The result is stored here and not in ReadObject because a method comes into being only in
    // the switch above. When nothing was made, out keeps its null object.
    if (!checking_ && object) {
        out->object = object;
        GC_WriteBarrier(container, object, out);
    }
    // The member list of an object that could not be made is read and dropped whole.
    return ReadMembers(cursor, root, object);
}

bool RollbackDeserializer::ReadCurveChannel(RollbackStateCursor& cursor, CAnimCurveChannel* channel) {
    const char* name = cursor.Text();
    const int32_t type = cursor.Get<int32_t>();
    const int32_t iterations = cursor.Get<int32_t>();
    const int32_t pointCount = cursor.Get<int32_t>();
    // Covers all the points at once: 3 points need 72 bytes. That is why the callback below can
    // return true without looking at the cursor.
    if (!cursor.Holds(pointCount, kPointBytes)) {
        return Refuse("Rollback state holds a curve channel its bytes cannot hold (malformed input?).");
    }
    if (channel) {
        ReplaceName(channel->name, name);
        channel->type = type;
        channel->iterations = iterations;
    }
    return ReadChildList(channel, &CAnimCurveChannel::points, &CAnimCurveChannel::pointCount, pointCount,
                         [&](CCurvePoint* point) {
                             ReadPoint(cursor, point);
                             return true;
                         });
}

bool RollbackDeserializer::ReadMembers(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* object) {
    const int32_t count = cursor.Get<int32_t>();
    if (!cursor.Holds(count, kMinMemberBytes)) {
        return Refuse("Rollback state holds a member count its bytes cannot hold (malformed input?).");
    }
    // Without an object to hold them, the values are read on behalf of the root and then dropped,
    // so nested records still have a container for their barriers.
    TVObjectBase* container = object ? object : root;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = cursor.Text();
        if (!name) return Refuse("Rollback state ends inside a member name (malformed input?).");
        ScopedValue value;
        const bool read = ReadValue(cursor, root, container, value.get());
        // Members of an object that takes no new variables are read but not stored, which keeps
        // the cursor in step.
        if (read && !checking_ && object && object->IsExtensible()) {
            object->AddValue(name, value.get(), 0);
            // The value was read into a local that ends with this round of the loop. A reference
            // still pending on it is redirected to the member's own cell, where ResolveFixups can
            // fill it in.
            if (RValue* cell = object->FindMemberByName(name)) MoveFixup(value.get(), cell);
        }
        // A reference that no member took goes with the value.
        DropFixups(value.get());
        if (!read) return false;
    }
    return true;
}

// Reads the whole fixed part into locals and applies it only after the last test, so a record cut
// short there leaves the instance untouched. Members are different: they are stored one by one as
// they are read. While checking, instance may be null. setObject makes the saved object index
// count, and joinLists is passed on to SetObjectIndex.
bool RollbackDeserializer::ReadInstance(RollbackStateCursor& cursor, CInstance* instance, bool setObject,
                                        bool joinLists) {
    // Covers the fields up to the path flag. The hover state and image number after the optional
    // path record lie beyond it, and the Failed test that follows them catches their absence.
    if (!cursor.Need(kInstanceHeadBytes)) return Refuse("Rollback state ends inside an instance (malformed input?).");
    const uint32_t flags = cursor.Get<uint32_t>();
    const int32_t objectIndex = cursor.Get<int32_t>();
    const int32_t spriteIndex = cursor.Get<int32_t>();
    float image[9];
    for (float& field : image) field = cursor.Get<float>();
    const uint32_t blend = cursor.Get<uint32_t>();
    const int32_t maskIndex = cursor.Get<int32_t>();
    const float depth = cursor.Get<float>();
    float position[6];
    for (float& field : position) field = cursor.Get<float>();
    float motion[7];
    for (float& field : motion) field = cursor.Get<float>();
    float box[4];
    for (float& field : box) field = cursor.Get<float>();
    const int32_t persistent = cursor.Get<int32_t>();
    int32_t alarms[INSTANCE_ALARM_COUNT];
    for (int32_t& alarm : alarms) alarm = cursor.Get<int32_t>();
    const int32_t hasPath = cursor.Get<int32_t>();
    InstancePathState path;
    // The path record is in the bytes only when the flag is exactly 1; reading it otherwise would
    // shift everything after it.
    if (hasPath == 1) {
        if (!cursor.Need(kPathBytes)) return Refuse("Rollback state ends inside an instance (malformed input?).");
        path.pathIndex = cursor.Get<int32_t>();
        path.pathPosition = cursor.Get<float>();
        path.pathPositionPrevious = cursor.Get<float>();
        path.pathSpeed = cursor.Get<float>();
        path.pathScale = cursor.Get<float>();
        path.pathOrientation = cursor.Get<float>();
        path.pathEndAction = cursor.Get<int32_t>();
        path.pathOriginX = cursor.Get<float>();
        path.pathOriginY = cursor.Get<float>();
        path.timelineIndex = cursor.Get<int32_t>();
        path.timelinePreviousPosition = cursor.Get<float>();
        path.timelinePosition = cursor.Get<float>();
        path.timelineSpeed = cursor.Get<float>();
    }
    const int16_t hover = cursor.Get<int16_t>();
    const float lastImageNumber = cursor.Get<float>();
    if (cursor.Failed()) return Refuse("Rollback state ends inside an instance (malformed input?).");
    // Made in the checking pass too, so an unknown object is refused before the room changes. For
    // an instance that keeps its object the saved index is not looked at.
    if (setObject && !Object_Exists(objectIndex)) {
        return Refuse("Rollback state names an object that does not exist (malformed input?).");
    }
    if (!checking_) {
        // The instance's own place on a layer and in the collision index stay as they are.
        const uint32_t kept = INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE;
        // Bits in the mask come from the instance and the rest from the state. With a mask of
        // 0011, say, saved 1010 and current 0101 give 1000 | 0001 = 1001.
        instance->instanceFlags = (flags & ~kept) | (instance->instanceFlags & kept);
        // An instance saved as deactivated is not joined to the object's lists, whatever joinLists
        // says.
        if (setObject) instance->SetObjectIndex(objectIndex, joinLists && !(flags & INSTANCE_FLAG_DEACTIVATED));
        // The separate field has the last word over the persistent bit that came in with the
        // flags.
        if (persistent) {
            instance->instanceFlags |= INSTANCE_FLAG_PERSISTENT;
        } else {
            instance->instanceFlags &= ~INSTANCE_FLAG_PERSISTENT;
        }
        instance->spriteIndex = spriteIndex;
        instance->sequencePosition = image[0];
        instance->sequenceDirection = image[2];
        instance->imageIndex = image[3];
        instance->imageSpeed = image[4];
        instance->imageXScale = image[5];
        instance->imageYScale = image[6];
        instance->imageAngle = image[7];
        instance->imageAlpha = image[8];
        instance->imageBlend = int32_t(blend);
        instance->maskIndex = maskIndex;
        instance->depth = depth;
        instance->x = position[0];
        instance->y = position[1];
        instance->xStart = position[2];
        instance->yStart = position[3];
        instance->xPrevious = position[4];
        instance->yPrevious = position[5];
        instance->RestoreMotion(motion);
        // The saved order is left, right, top, bottom.
        instance->bboxLeft = box[0];
        instance->bboxRight = box[1];
        instance->bboxTop = box[2];
        instance->bboxBottom = box[3];
        for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) instance->alarm[i] = alarms[i];
        if (hasPath == 1) {
            InstancePathState& state = instance->PathState();
            const float pathPosition = path.pathPosition;
            const float pathPositionPrevious = path.pathPositionPrevious;
            // The struct is copied first and the setters run after it; the other way round, the
            // copy would overwrite what they stored.
            state = path;
            instance->SetPathPosition(pathPosition);
            instance->SetPathPositionPrevious(pathPositionPrevious);
        }
        instance->hoverState = uint16_t(hover);
        instance->cachedFrameCount = lastImageNumber;
        // These steps follow the assignments because they work from the new field values. The
        // collision index is told only about instances it holds, by the flag kept above from the
        // instance and not from the state.
        instance->UpdateSimpleDrawFlag();
        instance->NoteMotion();
        if (instance->instanceFlags & INSTANCE_FLAG_IN_COLLISION_TREE) instance->QueueCollisionUpdate();
    }
    // The instance is both root and container here. With a null object the checking pass reads the
    // members and stores nothing.
    return ReadMembers(cursor, instance, checking_ ? nullptr : instance);
}

// Belongs after the last record, when every instance of the section exists. Each place must still
// be a valid address, which the moving and dropping of fixups during reading sees to. A place
// whose instance is not found keeps its null object and is only reported.
void RollbackDeserializer::ResolveFixups() {
    for (const Fixup& fixup : fixups_) {
        CInstance* instance = Instance_FindById(fixup.id);
        if (LiveInstance(instance)) {
            fixup.place->kind = VALUE_OBJECT;
            fixup.place->object = instance;
        } else {
            g_DebugConsole->Output("Couldn't find instance %d of object %d (%s) referenced in rollback data.\n",
                                   fixup.id, fixup.objectIndex, Object_GetName(fixup.objectIndex));
        }
    }
    fixups_.clear();
}

namespace {

// The saved instance ids of an id list {count, ids...} of `length` bytes; false when the list
// cannot hold its own count.
bool IdsOfList(const int32_t* list, int32_t length, std::vector<int32_t>& ids) {
    // No list at all is valid and leaves ids empty; the callers then go by the count in the
    // section.
    if (!list) return true;
    // The first entry is the count, so 16 bytes hold at most 3 ids. The length is tested first
    // because the count itself takes 4 bytes.
    if (length < 4 || list[0] < 0 || int64_t(list[0]) > int64_t(length / 4) - 1) return false;
    ids.assign(list + 1, list + 1 + list[0]);
    return true;
}

void ReportRefusal(const RollbackDeserializer& checker) {
    // The reason is empty when the section's own count fails, before a record has been read.
    g_DebugConsole->Output("%s\n", checker.Refusal().empty() ? "Rollback state cannot be read (malformed input?)."
                                                             : checker.Refusal().c_str());
}

// A managed instance left out of the state: destroyed, unless it is marked for destruction at a
// frame the state does not reach back before.
bool KeepsOutOfState(const CInstance* instance) {
    // Marked for frame 100, the instance stays when the rollback frame is 100 or later and is
    // destroyed at 99.
    return (instance->instanceFlags & INSTANCE_FLAG_ROLLBACK_DESTROYED) &&
           Run_GetRollbackFrame() >= instance->rollbackDestroyFrame;
}

}  // namespace

// Works in a fixed order: sort the room's managed instances, check the section, destroy those left
// out, make the missing ones, read the records, settle the references. A refusal by the check
// leaves the room as it was. A failure in the reading pass comes after the room has changed, and
// it leaves the buffer's position where it stood.
bool Rollback_LoadInstances(IBuffer* buffer, const int32_t* instanceIds, int32_t idsLength) {
    std::vector<int32_t> ids;
    if (!buffer || !Run_Room || !IdsOfList(instanceIds, idsLength, ids)) {
        g_DebugConsole->Output("Rollback instance list cannot be read (malformed input?).\n");
        return false;
    }
    const int64_t start = SectionStart(buffer);
    const uint8_t* bytes = buffer->data ? buffer->data + start : nullptr;
    const int64_t size = buffer->data ? buffer->size - start : 0;

    // The managed instances now in the room, by id.
    std::unordered_map<int32_t, CInstance*> live;
    std::vector<CInstance*> others;
    const std::unordered_set<int32_t> saved(ids.begin(), ids.end());
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        // Unmanaged and already destroyed instances end up in neither group, so loading does not
        // touch them.
        if (!(instance->instanceFlags & INSTANCE_FLAG_MANAGED) || !LiveInstance(instance)) return;
        if (saved.count(instance->id)) {
            live.emplace(instance->id, instance);
        } else {
            others.push_back(instance);
        }
    });

    // The whole section is checked before any of it changes the room.
    RollbackStateCursor checkCursor(bytes, size);
    RollbackDeserializer checker(ids, true);
    const int32_t count = checkCursor.Get<int32_t>();
    // With a list, its ids say how many records are read and whose they are; the section's count
    // is then only tested against the bytes. Without one the count decides, and each record makes
    // a new instance.
    const bool useList = instanceIds != nullptr || count == 0;
    bool valid = checkCursor.Holds(count, kInstanceHeadBytes);
    const size_t records = useList ? ids.size() : size_t(count > 0 ? count : 0);
    for (size_t i = 0; valid && i < records; ++i) {
        // Only an instance that has to be made takes its object from the record, so only there
        // must the object exist.
        const bool setObject = !useList || !live.count(ids[i]);
        valid = checker.ReadInstance(checkCursor, nullptr, setObject);
    }
    if (!valid) {
        ReportRefusal(checker);
        return false;
    }

    for (CInstance* instance : others) {
        if (!KeepsOutOfState(instance)) Command_InstanceDestroy(instance, instance, instance->id, false, true);
    }

    // Instances that no longer live are made first, so that references to them find them.
    std::vector<int32_t> newIds = ids;
    std::vector<std::pair<CInstance*, bool>> targets;  // instance, made anew
    for (size_t i = 0; i < records; ++i) {
        CInstance* instance = useList && live.count(ids[i]) ? live[ids[i]] : nullptr;
        const bool made = instance == nullptr;
        // Made with the internal object for now; ReadInstance gives it the saved one, because made
        // is passed on as setObject.
        if (made) instance = Run_Room->AddInstance(0, 0, InternalObjectIndex);
        if (useList) {
            // Position i must stay the ordinal i of the state. With saved ids {100001, 100002},
            // where the second no longer lives and is remade as 100050, the table is {100001,
            // 100050} and ordinal 1 leads to the new instance.
            newIds[i] = instance->id;
        } else {
            newIds.push_back(instance->id);
        }
        targets.emplace_back(instance, made);
    }

    RollbackStateCursor cursor(bytes, size);
    RollbackDeserializer reader(newIds, false);
    // Steps over the count, which the check has already read.
    cursor.Get<int32_t>();
    bool ok = true;
    for (const auto& [instance, made] : targets) {
        if (!reader.ReadInstance(cursor, instance, made)) {
            ok = false;
            break;
        }
        if (made) continue;
        // The instance's layer field can name another layer than the one whose list holds it. With
        // the field at 5 and layer 3 holding it, the field is first set back to 3, and then the
        // instance is added to layer 5, which was looked up beforehand. A field of -1, or a layer
        // the room lacks, changes nothing.
        CLayer* layer = instance->layer != -1 ? Layer_FindByID(Run_Room, instance->layer) : nullptr;
        const int32_t holding = Layer_GetInstanceLayerID(Run_Room, instance->id);
        if (layer && holding != instance->layer) {
            instance->layer = holding;
            Layer_AddInstanceToLayer(Run_Room, layer, instance);
        }
    }
    reader.ResolveFixups();
    // Only a complete read moves the buffer on to the first byte after the section.
    if (ok) buffer->position = int32_t(start + cursor.Position());
    return ok;
}

// Runs the checking pass alone and needs no room. It returns the number of bytes the section
// takes, or -1. With no live instances to compare against, it treats each record as one to be
// made, so every saved object must exist.
int64_t Rollback_CheckInstanceSection(const uint8_t* bytes, int64_t size, const int32_t* instanceIds,
                                      int32_t idsLength) {
    std::vector<int32_t> ids;
    if (!IdsOfList(instanceIds, idsLength, ids)) {
        g_DebugConsole->Output("Rollback instance list cannot be read (malformed input?).\n");
        return -1;
    }
    RollbackStateCursor cursor(bytes, size);
    RollbackDeserializer checker(ids, true);
    const int32_t count = cursor.Get<int32_t>();
    const bool useList = instanceIds != nullptr || count == 0;
    // The product is taken in 64 bits, so a large count cannot wrap round to a small size. Two
    // records need at least 2 * 184 = 368 bytes.
    bool valid = !cursor.Failed() && count >= 0 && int64_t(count) * kInstanceHeadBytes <= cursor.Left();
    const size_t records = useList ? ids.size() : size_t(count > 0 ? count : 0);
    for (size_t i = 0; valid && i < records; ++i) valid = checker.ReadInstance(cursor, nullptr, true);
    if (!valid) {
        ReportRefusal(checker);
        return -1;
    }
    return cursor.Position();
}

// Makes fresh instances that are not added to the room and, with joinLists false, do not join
// their object's lists. The id table is empty, so reference numbers are taken as ids.
bool Rollback_ReadInstanceList(IBuffer* buffer, std::vector<CInstance*>& instances) {
    if (!buffer || !buffer->data) return false;
    const int64_t start = SectionStart(buffer);
    RollbackStateCursor checkCursor(buffer->data + start, buffer->size - start);
    RollbackDeserializer checker({}, true);
    const int32_t count = checkCursor.Get<int32_t>();
    bool valid = checkCursor.Holds(count, kInstanceHeadBytes);
    for (int32_t i = 0; valid && i < count; ++i) {
        valid = checker.ReadInstance(checkCursor, nullptr, true, false);
    }
    if (!valid) {
        ReportRefusal(checker);
        return false;
    }
    RollbackStateCursor cursor(buffer->data + start, buffer->size - start);
    RollbackDeserializer reader({}, false);
    cursor.Get<int32_t>();
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(0, 0, 0, InternalObjectIndex, false);
        // Added before it is read, so that after a failure the caller still holds every instance
        // made, including the one half read.
        instances.push_back(instance);
        if (!reader.ReadInstance(cursor, instance, true, false)) return false;
    }
    buffer->position = int32_t(start + cursor.Position());
    return true;
}
