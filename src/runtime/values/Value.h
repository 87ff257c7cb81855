#pragma once

#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <cstddef>
#include <cstdint>

struct TVObjectBase;

// Kinds of a value: the low 24 bits of its kind word.
enum ValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0x00ffffff,  // a variable that was never assigned
};

// The upper 8 bits of the kind word are markers that data structures put on the values they hold.
inline constexpr uint32_t VALUE_KIND_MASK = 0x00ffffff;
// Strings, arrays and objects: one bit per kind, tested with a shift.
inline constexpr uint32_t VALUE_COUNTED_KINDS = 0x46;
// Flags bit: the `ptr` payload belongs to the value and is deleted with it.
inline constexpr uint32_t VALUE_FLAG_OWNED = 0x8;

// The record behind a string value. Texts are immutable: a different string is a new record.
struct CountedString {
    char* text;      // UTF-8, zero-terminated; null for an empty string
    int32_t refs;    // values that hold this record
    int32_t length;  // byte length; bit 31 marks a literal text that is never freed

    static constexpr uint32_t LITERAL = 0x80000000u;

    // Holds a copy of `source` (null gives a null text).
    explicit CountedString(const char* source);
    // Room for `room` bytes and a zero byte, for writers that build the text in place.
    explicit CountedString(int32_t room);
};
static_assert(sizeof(CountedString) == 16);

// The value of every script variable, argument, result, array element and struct member. Plain data:
// statics start zeroed, everything else is made by the Init and Set operations below.
struct RValue {
    union {
        double real;
        int32_t v32;
        int64_t v64;
        void* ptr;
        CountedString* str;
        RefDynamicArrayOfRValue* array;
        TVObjectBase* object;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16);
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12);

inline uint32_t Value_Kind(const RValue* value) { return value->kind & VALUE_KIND_MASK; }

// The kinds script code takes for numbers: reals, the integers, bools and references.
inline bool Value_IsNumericKind(uint32_t kind) {
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

// One shift and mask on the inline paths; unset (0xffffff) lands on bit 31, which is clear.
inline bool Value_IsCounted(uint32_t kind) { return (VALUE_COUNTED_KINDS >> (kind & 31)) & 1; }

// Release of the payloads that need work out of line: arrays and owned pointers (Value_Free
// releases strings itself).
void Value_FreePayload(RValue* value);

// Frees a string record whose last holder let it go, and its text unless that is a literal.
void CountedString_Free(CountedString* record);

// Drops the value's reference to its string record. Values live on the main thread only (the
// collector's thread hands the strings it meets back to it), so the count is a plain integer.
inline void Value_ReleaseString(RValue* value) {
    if (CountedString* record = value->str) {
        if (--record->refs == 0) [[unlikely]] CountedString_Free(record);
        value->str = nullptr;
    }
}

// Releases the payload by kind; the kind stays. Strings, the common counted kind, release inline.
inline void Value_Free(RValue* value) {
    constexpr uint32_t releasing = VALUE_COUNTED_KINDS | (1u << VALUE_PTR);
    if (!((releasing >> (value->kind & 31)) & 1)) return;
    if (Value_Kind(value) == VALUE_STRING) [[likely]]
        Value_ReleaseString(value);
    else
        Value_FreePayload(value);
}

// Release where a value goes out of scope; runs while exceptions unwind, so it must not throw.
inline void Value_Destroy(RValue* value) noexcept {
    const uint32_t kind = value->kind;
    if (!Value_IsCounted(kind)) return;
    if ((kind & VALUE_KIND_MASK) == VALUE_STRING) [[likely]]
        Value_ReleaseString(value);
    else
        Value_FreePayload(value);
}

// Takes a reference on the payload of a counted source; the caller has copied kind and flags.
inline void Value_CopyPayloadInline(RValue* dest, const RValue* source) {
    dest->v64 = source->v64;
    switch (Value_Kind(source)) {
    case VALUE_STRING:
        if (source->str) ++source->str->refs;
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = source->array) {
            array->AddRef();
            array->ClaimOwner();
            GC_WriteBarrier(GC_GetTopContainer(), array, dest);
        }
        break;
    case VALUE_OBJECT:
        if (source->object) GC_WriteBarrier(GC_GetTopContainer(), source->object, dest);
        break;
    default:
        break;
    }
}

void Value_CopyPayload(RValue* dest, const RValue* source);

inline void Value_InitCopy(RValue* dest, const RValue* source) {
    const uint32_t kind = source->kind;
    dest->v64 = source->v64;
    dest->flags = source->flags;
    dest->kind = kind;
    if (Value_IsCounted(kind)) {
        if ((kind & VALUE_KIND_MASK) == VALUE_STRING) [[likely]] {
            if (source->str) ++source->str->refs;
        } else {
            Value_CopyPayloadInline(dest, source);
        }
    }
}

inline RValue* Value_CopyConstruct(RValue* dest, const RValue* source) {
    Value_InitCopy(dest, source);
    return dest;
}

// The value read part by part, as the operations write it: the payload's 8 bytes, the flags and
// the kind. One 16-byte read of a value whose parts were just written separately would wait for
// those writes to reach the cache.
inline RValue Value_Read(const RValue* value) {
    RValue copy;
    copy.v64 = value->v64;
    copy.flags = value->flags;
    copy.kind = value->kind;
    return copy;
}

inline void Value_Assign(RValue* dest, const RValue* source) {
    if (dest == source) return;
    const RValue snapshot = Value_Read(source);
    // Releasing dest may drop the last count of the very array being assigned.
    const bool isArray = Value_Kind(&snapshot) == VALUE_ARRAY && snapshot.array;
    if (isArray) snapshot.array->AddRef();
    if (Value_IsCounted(dest->kind)) Value_Free(dest);
    if (isArray) snapshot.array->DecRef();
    dest->kind = snapshot.kind;
    dest->flags = snapshot.flags;
    if (Value_IsCounted(snapshot.kind))
        Value_CopyPayloadInline(dest, &snapshot);
    else
        dest->v64 = snapshot.v64;
}

// Init forms write into fresh storage and release nothing; Set forms release the old payload.
inline void Value_InitUnset(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
}

inline void Value_InitReal(RValue* value, double real) {
    value->real = real;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

inline void Value_InitInt(RValue* value, int32_t number) { Value_InitReal(value, number); }

inline void Value_InitInt64(RValue* value, int64_t number) {
    value->v64 = number;
    value->flags = 0;
    value->kind = VALUE_INT64;
}

// Only the low byte of `truth` counts.
inline void Value_InitBool(RValue* value, int truth) {
    value->real = (truth & 0xff) ? 1.0 : 0.0;
    value->flags = 0;
    value->kind = VALUE_BOOL;
}

// Releases the old payload and leaves the value undefined.
inline void Value_SetUndefined(RValue* value) {
    Value_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

// A struct value holding the object, which may be null; releases nothing.
inline void Value_InitObject(RValue* value, TVObjectBase* object) {
    value->object = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

// The same over the value's old payload, which is released.
inline void Value_SetObject(RValue* value, TVObjectBase* object) {
    Value_Free(value);
    Value_InitObject(value, object);
}

// An array value over `array`, taking the reference the caller holds; releases nothing. The caller
// owns the write barrier, since only it knows the container.
inline void Value_InitArray(RValue* value, RefDynamicArrayOfRValue* array) {
    value->array = array;
    value->flags = 0;
    value->kind = VALUE_ARRAY;
}

// The same over the value's old payload, which is released.
inline void Value_SetArray(RValue* value, RefDynamicArrayOfRValue* array) {
    Value_Free(value);
    Value_InitArray(value, array);
}

// A pointer value; releases nothing.
inline void Value_InitPointer(RValue* value, void* pointer) {
    value->ptr = pointer;
    value->flags = 0;
    value->kind = VALUE_PTR;
}

// The same over the value's old payload, which is released.
inline void Value_SetPointer(RValue* value, void* pointer) {
    Value_Free(value);
    Value_InitPointer(value, pointer);
}

inline void Value_SetReal(RValue* value, double real) {
    Value_Free(value);
    value->real = real;
    value->kind = VALUE_REAL;
}

inline void Value_SetInt(RValue* value, int32_t number) { Value_SetReal(value, number); }
inline void Value_SetFloat(RValue* value, float number) { Value_SetReal(value, number); }

inline void Value_SetBool(RValue* value, bool truth) {
    Value_Free(value);
    value->real = truth ? 1.0 : 0.0;
    value->kind = VALUE_BOOL;
}

// An instance reference: the id in the low half of the payload under the tag 0x7FF80000. A
// negative id is widened with its sign first, so the id -1 sets every bit.
inline constexpr uint64_t VALUE_INSTANCE_REF_TAG = uint64_t(0x7FF80000) << 32;
// The id sits in the low 32 bits as an unsigned value, so that a negative id keeps the tag.
inline void Value_SetInstanceRef(RValue* value, int32_t id) {
    Value_Free(value);
    value->v64 = int64_t(uint64_t(uint32_t(id)) | VALUE_INSTANCE_REF_TAG);
    value->kind = VALUE_REF;
}

// A record over the literal itself, never freed; releases nothing.
void Value_SetConstString(RValue* value, const char* literal);
// A record with a copy of the text; flags untouched, releases nothing.
void Value_InitString(RValue* value, const char* text);
// Replaces the payload with a copy of the text (which may be the value's own) and clears the flags.
void Value_SetString(RValue* value, const char* text);
// Shares `record` (may be the value's own) and clears the flags.
void Value_SetStringFromRecord(RValue* value, CountedString* record);

// The kind's name ("number", "string", ...), "unknown" for kinds this system has no name for.
const char* Value_KindName(const RValue* value);

// A folder as scripts see it: the path's text ending with a separator ('/' appended unless it ends
// with '/' or '\'); an empty path gives the separator alone.
void Value_SetDirectory(RValue* value, const char* path);
