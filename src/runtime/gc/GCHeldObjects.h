#pragma once

#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The kinds whose payload is an object that marking follows, one bit per kind.
inline constexpr uint32_t GC_HELD_KINDS = (1u << VALUE_ARRAY) | (1u << VALUE_OBJECT) | (1u << VALUE_ACCESSOR);

// The object that marking a value reaches: an array's, an object's or an accessor's. The numbers
// and strings that most values hold cost one bit test.
inline TVObjectBase* GC_HeldObject(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    if (kind >= 32 || !((GC_HELD_KINDS >> kind) & 1u)) return nullptr;
    return kind == VALUE_ARRAY ? value->array : value->object;
}

// Queues the objects held by count values, as Value_QueueMark does for each, and hands each one
// with its index to seen first. The flags and stamps of an object are asked for this many values
// before it is queued, so that a long run of values waits on memory together.
inline constexpr int32_t GC_HELD_OBJECTS_AHEAD = 16;
template <typename Seen>
void GC_QueueHeldObjectsSeen(const RValue* values, int32_t count, Seen&& seen) {
    for (int32_t i = 0; i < count; ++i) {
        if (i + GC_HELD_OBJECTS_AHEAD < count) {
            if (const TVObjectBase* ahead = GC_HeldObject(&values[i + GC_HELD_OBJECTS_AHEAD]))
                __builtin_prefetch(&ahead->visitStamp);
        }
        if (TVObjectBase* object = GC_HeldObject(&values[i])) {
            seen(i, object);
            TVObjectBase::QueueMark(object, false);
        }
    }
}
