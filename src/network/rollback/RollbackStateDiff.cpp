/*
 * Writes to the debug console how two serialised rollback states differ, a base state and the one
 * produced by rolling back. It first compares raw bytes, then decodes both instance lists and
 * walks them side by side: built-in fields, path state, then script variables, recursing through
 * arrays, structs, methods and animation curves. A path string grows on the way down, so that a
 * message says where a value sits. The current instance's index and name, the set of visited
 * values and the object numbers are members shared by the whole walk.
 */
#include "network/rollback/RollbackStateDiff.h"

#include "core/objects/ObjectTable.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "layers/sequences/AnimCurve.h"
#include "network/rollback/OVSessionListener.h"
#include "network/rollback/RollbackDeserializer.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Chooses how a field is compared and printed. Float fields go through DiffFloats, while the other
// two are compared exactly and differ only in being printed as signed or unsigned.
enum class FieldKind { Unsigned, Int, Float };

// A field of the instance record, read from a decoded instance.
struct InstanceField {
    const char* name;
    FieldKind kind;
    // Double is the common carrier because it holds every 32-bit integer and every float exactly,
    // so one reader signature serves all kinds. The lambdas in the tables capture nothing, which
    // is what lets them convert to this plain function pointer.
    double (*read)(const CInstance*);
};

// The same arrangement for the path record, which is a separate type because an instance may have
// no path state at all.
struct PathField {
    const char* name;
    FieldKind kind;
    double (*read)(const InstancePathState*);
};

// The record's fields before its alarms, in record order.
constexpr InstanceField kLeadingFields[] = {
    {"m_Instflags", FieldKind::Unsigned,
     [](const CInstance* i) {
         // These two bits are masked out on both sides, so instances that differ in nothing but
         // them are not reported.
         return double(i->instanceFlags & ~(INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE));
     }},
    {"i_objectindex", FieldKind::Int, [](const CInstance* i) { return double(i->objectIndex); }},
    {"i_spriteindex", FieldKind::Int, [](const CInstance* i) { return double(i->spriteIndex); }},
    {"i_sequencePos", FieldKind::Float, [](const CInstance* i) { return double(i->sequencePosition); }},
    {"i_lastSequencePos", FieldKind::Float, [](const CInstance* i) { return double(i->sequencePosition); }},
    {"i_sequenceDir", FieldKind::Float, [](const CInstance* i) { return double(i->sequenceDirection); }},
    {"i_imageindex", FieldKind::Float, [](const CInstance* i) { return double(i->imageIndex); }},
    {"i_imagespeed", FieldKind::Float, [](const CInstance* i) { return double(i->imageSpeed); }},
    {"i_imagescalex", FieldKind::Float, [](const CInstance* i) { return double(i->imageXScale); }},
    {"i_imagescaley", FieldKind::Float, [](const CInstance* i) { return double(i->imageYScale); }},
    {"i_imageangle", FieldKind::Float, [](const CInstance* i) { return double(i->imageAngle); }},
    {"i_imagealpha", FieldKind::Float, [](const CInstance* i) { return double(i->imageAlpha); }},
    {"i_imageblend", FieldKind::Unsigned, [](const CInstance* i) { return double(uint32_t(i->imageBlend)); }},
    {"i_maskindex", FieldKind::Int, [](const CInstance* i) { return double(i->maskIndex); }},
    {"i_depth", FieldKind::Float, [](const CInstance* i) { return double(i->depth); }},
    {"i_x", FieldKind::Float, [](const CInstance* i) { return double(i->x); }},
    {"i_y", FieldKind::Float, [](const CInstance* i) { return double(i->y); }},
    {"i_xstart", FieldKind::Float, [](const CInstance* i) { return double(i->xStart); }},
    {"i_ystart", FieldKind::Float, [](const CInstance* i) { return double(i->yStart); }},
    {"i_xprevious", FieldKind::Float, [](const CInstance* i) { return double(i->xPrevious); }},
    {"i_yprevious", FieldKind::Float, [](const CInstance* i) { return double(i->yPrevious); }},
    {"i_direction", FieldKind::Float, [](const CInstance* i) { return double(i->GetDirection()); }},
    {"i_speed", FieldKind::Float, [](const CInstance* i) { return double(i->GetSpeed()); }},
    {"i_friction", FieldKind::Float, [](const CInstance* i) { return double(i->GetFriction()); }},
    {"i_gravitydir", FieldKind::Float, [](const CInstance* i) { return double(i->GetGravityDirection()); }},
    {"i_gravity", FieldKind::Float, [](const CInstance* i) { return double(i->GetGravity()); }},
    {"i_hspeed", FieldKind::Float, [](const CInstance* i) { return double(i->GetHSpeed()); }},
    {"i_vspeed", FieldKind::Float, [](const CInstance* i) { return double(i->GetVSpeed()); }},
    {"i_bbox.left", FieldKind::Float, [](const CInstance* i) { return double(i->bboxLeft); }},
    {"i_bbox.right", FieldKind::Float, [](const CInstance* i) { return double(i->bboxRight); }},
    {"i_bbox.top", FieldKind::Float, [](const CInstance* i) { return double(i->bboxTop); }},
    {"i_bbox.bottom", FieldKind::Float, [](const CInstance* i) { return double(i->bboxBottom); }},
    {"persistent", FieldKind::Int,
     [](const CInstance* i) { return (i->instanceFlags & INSTANCE_FLAG_PERSISTENT) ? 1.0 : 0.0; }},
};

// Read only when both instances have a path state, since the readers dereference the pointer
// without a test.
constexpr PathField kPathFields[] = {
    {"pPath->i_pathindex", FieldKind::Int, [](const InstancePathState* p) { return double(p->pathIndex); }},
    {"pPath->i_pathposition", FieldKind::Float, [](const InstancePathState* p) { return double(p->pathPosition); }},
    {"pPath->i_pathpositionprevious", FieldKind::Float,
     [](const InstancePathState* p) { return double(p->pathPositionPrevious); }},
    {"pPath->i_pathspeed", FieldKind::Float, [](const InstancePathState* p) { return double(p->pathSpeed); }},
    {"pPath->i_pathscale", FieldKind::Float, [](const InstancePathState* p) { return double(p->pathScale); }},
    {"pPath->i_pathorientation", FieldKind::Float,
     [](const InstancePathState* p) { return double(p->pathOrientation); }},
    {"pPath->i_pathend", FieldKind::Int, [](const InstancePathState* p) { return double(p->pathEndAction); }},
    {"pPath->i_pathxstart", FieldKind::Float, [](const InstancePathState* p) { return double(p->pathOriginX); }},
    {"pPath->i_pathystart", FieldKind::Float, [](const InstancePathState* p) { return double(p->pathOriginY); }},
    {"pPath->i_timelineindex", FieldKind::Int, [](const InstancePathState* p) { return double(p->timelineIndex); }},
    {"pPath->i_timelineprevposition", FieldKind::Float,
     [](const InstancePathState* p) { return double(p->timelinePreviousPosition); }},
    {"pPath->i_timelineposition", FieldKind::Float,
     [](const InstancePathState* p) { return double(p->timelinePosition); }},
    {"pPath->i_timelinespeed", FieldKind::Float, [](const InstancePathState* p) { return double(p->timelineSpeed); }},
};

// The instances of a state's instance section, decoded outside the room and deleted with it.
struct DecodedState {
    // Keeps its zero if the state is too short to have a head, so two such states show no
    // difference in frame.
    uint64_t frame = 0;
    int32_t room = 0;
    bool decoded = false;
    std::vector<CInstance*> instances;

    // Never fails outright: null, a length of zero or less, or a state shorter than its head
    // leaves the object empty with decoded false, and Compare reports that.
    DecodedState(const uint8_t* bytes, int32_t length) {
        const int32_t size = bytes && length > 0 ? length : 0;
        if (size < kRollbackStateHeadBytes) return;
        // The head begins with the frame in bytes 0 to 7 and the room in bytes 8 to 11. Copying
        // avoids any demand on the alignment of the caller's bytes.
        std::memcpy(&frame, bytes, sizeof frame);
        std::memcpy(&room, bytes + sizeof frame, sizeof room);
        IBuffer buffer(size, buffer_fixed, 1);
        buffer.WriteBytes(bytes, 1, size);
        // Writing moved the position to the end of the data. Reading has to start just behind the
        // head, where the instance list begins.
        buffer.position = kRollbackStateHeadBytes;
        decoded = Rollback_ReadInstanceList(&buffer, instances);
    }
    // Deletes whatever the reader put into the list, including instances it produced before
    // failing.
    ~DecodedState() {
        for (CInstance* instance : instances) delete instance;
    }
    // The list holds owning raw pointers, so a copy would delete every instance twice.
    DecodedState(const DecodedState&) = delete;
    DecodedState& operator=(const DecodedState&) = delete;
};

// An array value may carry a null pointer, so the kind alone is not enough to allow reading its
// items.
bool IsArray(const RValue* value) { return Value_Kind(value) == VALUE_ARRAY && value->array; }

// Gives strcmp and the %s formats a valid pointer in every case. As a result a missing string and
// an empty one count as equal.
const char* TextOf(const RValue* value) { return value->str && value->str->text ? value->str->text : ""; }

}  // namespace

// Both inputs may be null or empty, which counts as size 0. The report is written even for
// identical states, and then holds the byte position and no differences.
void RollbackStateDiff::Compare(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                                int32_t secondLength) {
    g_DebugConsole->Output("============= Diff =============\n");
    const int32_t firstSize = first && firstLength > 0 ? firstLength : 0;
    const int32_t secondSize = second && secondLength > 0 ? secondLength : 0;
    // Ends as the length of the common prefix, which is also the index of the first differing
    // byte. For 1 2 3 against 1 2 4 it is 2. If one state is a prefix of the other, or both are
    // equal, it is the shorter length.
    int32_t same = 0;
    while (same < firstSize && same < secondSize && first[same] == second[same]) ++same;
    g_DebugConsole->Output("Diff at byte position %d\n", same);

    // Both decoded states live until the end of the call. The walk remembers values by address,
    // and keeping both alive prevents an address from being used again in the middle of it.
    const DecodedState orig(first, firstLength);
    const DecodedState rollback(second, secondLength);
    if (orig.frame != rollback.frame) {
        g_DebugConsole->Output("Diff in current frame: base: %llu rollback: %llu\n",
                               static_cast<unsigned long long>(orig.frame),
                               static_cast<unsigned long long>(rollback.frame));
    }
    if (firstSize != secondSize) g_DebugConsole->Output("Diff in state len: base: %d rollback: %d\n", firstSize, secondSize);
    // A failed decode is reported but does not end the comparison. Instances that were read before
    // the failure are still compared if the counts agree.
    if (!orig.decoded) g_DebugConsole->Output("Couldn't deserialize orig instances\n");
    if (!rollback.decoded) g_DebugConsole->Output("Couldn't deserialize rollback instances\n");

    // Instances are paired purely by their position in the list. With unequal counts the pairs
    // could be unrelated instances, so only the counts are printed.
    if (orig.instances.size() != rollback.instances.size()) {
        g_DebugConsole->Output("Diff in number of instances: %d != %d\n", int(orig.instances.size()),
                               int(rollback.instances.size()));
    } else {
        for (size_t i = 0; i < orig.instances.size(); ++i)
            CompareInstances(int32_t(i), orig.instances[i], rollback.instances[i]);
    }
    g_DebugConsole->Output("=========== End Diff ===========\n");
}

void RollbackStateDiff::CompareInstances(int32_t index, CInstance* orig, CInstance* rollback) {
    // Must be set before any field is compared, because the messages further down take the
    // instance index and name from these members.
    instance_ = index;
    // The name comes from the base side. If the two object indices differ, the messages still
    // carry the base object's name, and i_objectindex is reported as its own difference.
    const char* name = Object_GetName(orig->objectIndex);
    objectName_ = name ? name : "";
    // Brings the carrier double back to the field's own kind, both for the comparison and for the
    // format, whose specifiers must match the argument types.
    const auto compareField = [this](const char* fieldName, FieldKind kind, double a, double b) {
        if (kind == FieldKind::Float) {
            DiffFloats(fieldName, float(a), float(b));
        } else if (a != b) {
            // The format is chosen by the same test as the argument casts below, and the two have
            // to stay in step: %u goes with unsigned, %d with int.
            const char* format = kind == FieldKind::Unsigned ? "Instance %d (%s) diff in %s: %u %u\n"
                                                              : "Instance %d (%s) diff in %s: %d %d\n";
            if (kind == FieldKind::Unsigned) {
                g_DebugConsole->Output(format, instance_, objectName_, fieldName, unsigned(a), unsigned(b));
            } else {
                g_DebugConsole->Output(format, instance_, objectName_, fieldName, int(a), int(b));
            }
        }
    };
    for (const InstanceField& field : kLeadingFields)
        compareField(field.name, field.kind, field.read(orig), field.read(rollback));
    // All alarms share one label, so the message gives the two values but not which alarm they
    // belong to.
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm)
        compareField("timer[]", FieldKind::Int, orig->alarm[alarm], rollback->alarm[alarm]);

    const InstancePathState* origPath = orig->GetPathState();
    const InstancePathState* rollbackPath = rollback->GetPathState();
    // Fields are compared only when both sides have a path. A path on one side alone is reported
    // once as 1 and 0, and having none on either side is no difference.
    if (origPath && rollbackPath) {
        for (const PathField& field : kPathFields)
            compareField(field.name, field.kind, field.read(origPath), field.read(rollbackPath));
    } else if (origPath || rollbackPath) {
        g_DebugConsole->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", index,
                               origPath ? 1 : 0, rollbackPath ? 1 : 0);
    }
    compareField("m_nMouseOver", FieldKind::Int, orig->hoverState, rollback->hoverState);
    compareField("i_lastImageNumber", FieldKind::Float, orig->cachedFrameCount, rollback->cachedFrameCount);

    // The variable table may be absent. Two absent tables are equal, and one absent table is
    // reported without listing the variables of the other.
    if (orig->members && rollback->members) {
        CompareMembers(orig, rollback, "varMap");
    } else if (orig->members || rollback->members) {
        g_DebugConsole->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", index,
                               orig->members ? 1u : 0u, rollback->members ? 1u : 0u);
    }
}

// Needs a member table on both objects, which callers check first. It is used for instances and
// for the structs nested in them, whose paths then look like varMap.a.varMap.b.
void RollbackStateDiff::CompareMembers(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path) {
    // The used entries of each table in table order, paired by position.
    const auto usedEntries = [](TVObjectBase* object) {
        // Collected into vectors so that two tables can be stepped through together, which the
        // callback style of ForEach does not offer. The entries point at the values in place, so
        // the addresses recorded later are the real ones.
        std::vector<std::pair<int32_t, const RValue*>> entries;
        object->members->ForEach([&](TVObjectBase::MemberMap::Element& member) {
            // Null and unset entries are skipped, so a slot that exists but holds nothing does not
            // count as a difference or shift the pairing.
            if (member.value && Value_Kind(member.value) != VALUE_UNSET) entries.emplace_back(member.key, member.value);
        });
        return entries;
    };
    const auto origEntries = usedEntries(orig);
    const auto rollbackEntries = usedEntries(rollback);
    // Only the positions that both tables have are paired. What is left over shows up in the count
    // message after the loop.
    const size_t pairs = std::min(origEntries.size(), rollbackEntries.size());
    for (size_t n = 0; n < pairs; ++n) {
        const auto& [origId, origValue] = origEntries[n];
        const auto& [rollbackId, rollbackValue] = rollbackEntries[n];
        const char* name = Variable_GetName(-1, origId);
        const std::string memberPath = path + "." + (name ? name : "");
        // Values are compared only under equal ids. Because pairing is by position, one additional
        // variable shifts everything behind it: ids 5 7 9 against 5 9 compare the values of 5,
        // then report 7 against 9.
        if (origId == rollbackId) {
            CompareValues(origValue, rollbackValue, memberPath);
        } else {
            g_DebugConsole->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", instance_, objectName_,
                                   memberPath.c_str(), origId, rollbackId);
        }
    }
    // The numbers printed are not the full sizes. They show how far each side got, one more than
    // the common part for the longer table: 5 entries against 2 give 3 and 2.
    if (origEntries.size() != rollbackEntries.size()) {
        g_DebugConsole->Output(
            "Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", instance_,
            unsigned(pairs == origEntries.size() ? pairs : pairs + 1),
            unsigned(pairs == rollbackEntries.size() ? pairs : pairs + 1));
    }
}

// The centre of the recursion: members, array items and the bound self of methods all come through
// here, and nested containers lead back to it.
void RollbackStateDiff::CompareValues(const RValue* orig, const RValue* rollback, const std::string& path) {
    const uint32_t kind = Value_Kind(orig);
    if (kind != Value_Kind(rollback)) {
        g_DebugConsole->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", instance_, objectName_,
                               path.c_str(), int(kind), int(Value_Kind(rollback)));
        // The payloads mean different things: reading one as the other's kind could follow a
        // number as a pointer.
        return;
    }
    // insert answers false in second when the address is already in the set, so the negation means
    // that the value was visited before.
    const bool origSeen = !seen_.insert(orig).second;
    const bool rollbackSeen = !seen_.insert(rollback).second;
    // Both were visited earlier, so there is nothing new to compare. This is also what ends the
    // recursion when a struct or array contains itself.
    if (origSeen && rollbackSeen) return;
    // One side returns to a known value where the other has a new one, so the data is linked
    // differently even if the contents look alike. Following it further could run around a loop on
    // one side only.
    if (origSeen || rollbackSeen) {
        g_DebugConsole->Output(
            "Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n",
            instance_, objectName_, origSeen ? 1u : 0u, rollbackSeen ? 1u : 0u);
        return;
    }
    switch (kind) {
    // Script numbers are compared at float precision. Differences too small for a float are not
    // reported: 16777217 and 16777216 both become 16777216.
    case VALUE_REAL: DiffFloats(path, float(orig->real), float(rollback->real)); break;
    case VALUE_STRING:
        if (std::strcmp(TextOf(orig), TextOf(rollback)) != 0) {
            g_DebugConsole->Output("Instance %d (%s) diff in %s: %s %s\n", instance_, objectName_, path.c_str(),
                                   TextOf(orig), TextOf(rollback));
        }
        break;
    case VALUE_ARRAY: CompareArrays(orig, rollback, path); break;
    case VALUE_PTR:
    case VALUE_INT64:
    // These three kinds are compared by their raw 64 bits. A pointer is never followed here.
    case VALUE_REF:
        if (orig->v64 != rollback->v64) {
            g_DebugConsole->Output("Instance %d (%s) diff in %s: %lu %lu\n", instance_, objectName_, path.c_str(),
                                   static_cast<unsigned long>(orig->v64), static_cast<unsigned long>(rollback->v64));
        }
        break;
    case VALUE_UNDEFINED:
    // These kinds carry no payload to compare, so equal kinds are enough.
    case VALUE_NULL: break;
    case VALUE_OBJECT: CompareObjects(orig->object, rollback->object, path); break;
    case VALUE_INT32: DiffInts(path, orig->v32, rollback->v32); break;
    // The truth value is held in the real member. Each side is reduced to 0 or 1 first, so any two
    // nonzero values count as equal.
    case VALUE_BOOL: DiffInts(path, orig->real != 0, rollback->real != 0); break;
    default: Error_ReportText("Type unknown\n"); break;
    }
}

void RollbackStateDiff::CompareArrays(const RValue* orig, const RValue* rollback, const std::string& path) {
    // The kinds already agree when this is called, so a difference here means that one side has a
    // null array pointer.
    const bool origHas = IsArray(orig);
    const bool rollbackHas = IsArray(rollback);
    if (origHas != rollbackHas) {
        // The numbers printed are those of Identity, with 0 for the missing side, since raw
        // addresses would tell the reader nothing about the other state.
        g_DebugConsole->Output("Instance %d (%s) diff in %s arrays: %d %d\n", instance_, objectName_, path.c_str(),
                               origHas ? Identity(orig->array, false) : 0,
                               rollbackHas ? Identity(rollback->array, true) : 0);
        return;
    }
    if (!origHas) return;
    const RefDynamicArrayOfRValue* a = orig->array;
    const RefDynamicArrayOfRValue* b = rollback->array;
    // Arrays of different length are reported by length alone. The return also protects the loop,
    // which takes its limit from the first array and indexes both.
    if (a->length != b->length) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s array lengths: %d %d\n", instance_, objectName_,
                               path.c_str(), a->length, b->length);
        return;
    }
    for (int32_t k = 0; k < a->length; ++k)
        CompareValues(&a->items[k], &b->items[k], path + "[" + std::to_string(k) + "]");
}

// Takes the objects behind values as well as curve channels and points, which is why it tests for
// null itself: two nulls are equal, one null is a difference.
void RollbackStateDiff::CompareObjects(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path) {
    if (!orig || !rollback) {
        if (orig || rollback) {
            g_DebugConsole->Output("Instance %d (%s) diff in %s ojbs: %d %d\n", instance_, objectName_, path.c_str(),
                                   orig ? Identity(orig, false) : 0, rollback ? Identity(rollback, true) : 0);
        }
        return;
    }
    // The kind decides which derived type both pointers are cast to below, here and in
    // CompareCurveObjects. Going on with unequal kinds would read one object through the layout of
    // another.
    if (orig->objectKind != rollback->objectKind) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s kind: %u %u\n", instance_, objectName_, path.c_str(),
                               unsigned(orig->objectKind), unsigned(rollback->objectKind));
        return;
    }
    // A method is compared by the value it is bound to. Its path gets no suffix, so a difference
    // there is reported under the method's own path.
    if (orig->objectKind == OBJECT_KIND_METHOD) {
        CompareValues(&static_cast<CScriptRef*>(orig)->boundSelf, &static_cast<CScriptRef*>(rollback)->boundSelf, path);
    } else {
        CompareCurveObjects(orig, rollback, path);
    }
    // Runs for methods and curves as well as plain structs, since any of them may also carry a
    // member table.
    if (orig->members && rollback->members) {
        CompareMembers(orig, rollback, path + ".varMap");
    } else if (orig->members || rollback->members) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", instance_, objectName_,
                               path.c_str(), unsigned(orig->members ? Identity(orig->members, false) : 0),
                               unsigned(rollback->members ? Identity(rollback->members, true) : 0));
    }
}

// Called for every object that is not a method. Kinds other than the three curve types fall
// through to the default and add nothing, leaving plain structs to the member comparison.
void RollbackStateDiff::CompareCurveObjects(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path) {
    // Null names are treated as empty text, both in the comparison and in the message.
    const auto diffText = [&](const char* what, const char* a, const char* b) {
        if (std::strcmp(a ? a : "", b ? b : "") != 0) {
            g_DebugConsole->Output("Instance %d (%s) diff in %s: %s %s\n", instance_, objectName_, what, a ? a : "",
                                   b ? b : "");
        }
    };
    switch (orig->objectKind) {
    case OBJECT_KIND_ANIM_CURVE: {
        const auto* a = static_cast<const CAnimCurve*>(orig);
        const auto* b = static_cast<const CAnimCurve*>(rollback);
        diffText((path + ".name").c_str(), a->name, b->name);
        DiffInts(path + ".channelCount", a->channelCount, b->channelCount);
        DiffInts(path + ".fromAsset", a->fromData, b->fromData);
        // The loop below uses the base side's count for both channel arrays, so unequal counts end
        // the comparison after they have been reported.
        if (a->channelCount != b->channelCount) break;
        // Channels return through CompareObjects, which checks for null and kind and compares
        // their members. The paths add up on the way, for example
        // varMap.c.channels[0].points[2].posx.
        for (int32_t k = 0; k < a->channelCount; ++k)
            CompareObjects(a->channels[k], b->channels[k], path + ".channels[" + std::to_string(k) + "]");
        break;
    }
    case OBJECT_KIND_ANIM_CURVE_CHANNEL: {
        const auto* a = static_cast<const CAnimCurveChannel*>(orig);
        const auto* b = static_cast<const CAnimCurveChannel*>(rollback);
        diffText((path + ".name").c_str(), a->name, b->name);
        DiffInts(path + ".type", a->type, b->type);
        DiffInts(path + ".iterations", a->iterations, b->iterations);
        DiffInts(path + ".pointCount", a->pointCount, b->pointCount);
        // The same rule as for channels: points are paired by index only when both sides have
        // equally many.
        if (a->pointCount != b->pointCount) break;
        for (int32_t k = 0; k < a->pointCount; ++k)
            CompareObjects(a->points[k], b->points[k], path + ".points[" + std::to_string(k) + "]");
        break;
    }
    case OBJECT_KIND_CURVE_POINT: {
        const auto* a = static_cast<const CCurvePoint*>(orig);
        const auto* b = static_cast<const CCurvePoint*>(rollback);
        DiffFloats(path + ".posx", a->posx, b->posx);
        DiffFloats(path + ".value", a->value, b->value);
        DiffFloats(path + ".inHandleX", a->inHandleX, b->inHandleX);
        DiffFloats(path + ".inHandleY", a->inHandleY, b->inHandleY);
        DiffFloats(path + ".outHandleX", a->outHandleX, b->outHandleX);
        DiffFloats(path + ".outHandleY", a->outHandleY, b->outHandleY);
        break;
    }
    default: break;
    }
}

// The comparison is exact, with no tolerance. NaN is reported even when both sides hold it, while
// 0 and -0 compare equal and stay silent.
void RollbackStateDiff::DiffFloats(const std::string& what, float orig, float rollback) {
    if (orig == rollback && !std::isnan(orig) && !std::isnan(rollback)) return;
    g_DebugConsole->Output("Instance %d (%s) diff in %s: %f %f\n", instance_, objectName_, what.c_str(), double(orig),
                           double(rollback));
}

// Compares at 64 bits so that signed, unsigned and boolean inputs all widen without loss. Only the
// printed numbers are narrowed to int.
void RollbackStateDiff::DiffInts(const std::string& what, int64_t orig, int64_t rollback) {
    if (orig == rollback) return;
    g_DebugConsole->Output("Instance %d (%s) diff in %s: %d %d\n", instance_, objectName_, what.c_str(), int(orig),
                           int(rollback));
}

// Turns addresses into small numbers in order of first appearance, counted separately for each
// side, so equal numbers mean the same order of discovery and not the same object.
int32_t RollbackStateDiff::Identity(const void* object, bool rollbackSide) {
    auto& identities = identities_[rollbackSide ? 1 : 0];
    // The size is taken before the insertion, so the first object gets 1 and 0 stays free to mean
    // absent. For a known object emplace changes nothing and the number given earlier is returned.
    return identities.emplace(object, int32_t(identities.size()) + 1).first->second;
}
