#pragma once

#include <cstdint>

class CInstance;
struct RValue;
struct TVObjectBase;

// Reading and writing variables of things other than the running code's own self: an object in
// hand, or a target that names one or more instances. Compiled code reaches its own members and
// the global object's directly; these routines serve everything else. An array index of
// ARRAY_NO_INDEX reads or writes the whole value.

// What a target number names: the keywords below, an object index from 0, an instance id from
// INSTANCE_ID_FIRST.
inline constexpr int32_t TARGET_SELF = -1;
inline constexpr int32_t TARGET_OTHER = -2;
inline constexpr int32_t TARGET_ALL = -3;
inline constexpr int32_t TARGET_NOONE = -4;
inline constexpr int32_t TARGET_GLOBAL = -5;

// Set when a read found no instance of its target; cleared when a read begins.
extern bool Variable_InstanceNotFound;
// The object whose member is being read, while the element read runs: arrays copied on write
// there take it as their owner.
extern TVObjectBase* Variable_CurrentContainer;

// Sets the current container for one element read and puts the previous one back on every way
// out, also when the read raises a script error.
class VariableContainerScope {
public:
    explicit VariableContainerScope(TVObjectBase* container) : saved_(Variable_CurrentContainer) {
        Variable_CurrentContainer = container;
    }
    ~VariableContainerScope() { Variable_CurrentContainer = saved_; }
    VariableContainerScope(const VariableContainerScope&) = delete;
    VariableContainerScope& operator=(const VariableContainerScope&) = delete;

private:
    TVObjectBase* saved_;
};

// The member of obj (an instance's builtin through its getter), searched along the prototype
// chain, into result (a live value, released first). A missing member gives false and an unset
// result, unless asReference, which makes it an empty array in obj itself.
bool Variable_GetValue(TVObjectBase* obj, int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow);
// Writes the member of obj (an instance's builtin through its setter). A missing member is made in
// obj, unless its prototype holds a property there, whose setter then runs.
bool Variable_SetValue(TVObjectBase* obj, int32_t id, int32_t arrayIndex, const RValue* value);

// Reads through a target given as a value (a struct or instance, or a number); reports failures.
bool Variable_GetOnValue(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                         bool grow);
// Reads through a target number; reports failures. noone reads undefined; an object without
// instances, and a missing instance id, leave the result as the caller set it.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow);
// Reads through a target value in which self and other stand for the given objects.
void Variable_GetOnValueSelfOther(const RValue* target, int32_t id, int32_t arrayIndex, RValue* result,
                                  TVObjectBase* self, TVObjectBase* other);
// Reads through a target number and reports a failure; the read's result.
bool Variable_ReportGetError(int32_t target, int32_t id, int32_t arrayIndex, RValue* result);

// Writes through a target value or number, to every instance it names; reports an unknown target.
// The result of the last write, false when nothing was written.
bool Variable_SetOnValue(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);
// Silent writes straight into member cells, past builtin setters.
void Variable_SetOnValueQuiet(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);
bool Variable_SetOnTargetQuiet(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);

// The instance that a target stands for in instance functions; reports when there is none.
CInstance* Instance_FindFirstOfTarget(int32_t target);

// Reads for the interpreter: no report, but Variable_InstanceNotFound tells a missing instance
// from a missing variable.
bool Variable_GetOnTargetNoReport(int32_t target, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                                  bool grow);
bool Variable_GetOnObjectFirst(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* result, bool asReference,
                               bool grow);
// What error texts call the thing a target names: an object's name, "struct", "function", ...;
// "<unknown_object>" when it names nothing.
const char* Variable_TargetDisplayName(TVObjectBase* self, TVObjectBase* other, int32_t target, int32_t id);
