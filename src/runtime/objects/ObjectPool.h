#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>

// Plain structs, accessor pairs and native accessors are made and dropped often, so once freed
// they wait in a free list per object kind for TVObjectBase::Allocate; every other kind is deleted.
inline bool ObjectPool_IsPooledKind(int32_t kind) {
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR_PAIR || kind == OBJECT_KIND_PROPERTY;
}

// Frees an unreachable pooled object on the main thread and puts it at the head of its kind's free
// list: slot, members, prototype and class name go, flags become extensible only. With
// keepSmallMap a member map of the small capacity stays, empty, for the next use.
void ObjectPool_Return(TVObjectBase* object, bool keepSmallMap);

// Puts a chain of objects of one pooled kind, already freed and linked through poolNext and
// poolPrevious, in front of that kind's free list.
void ObjectPool_ReturnChain(int32_t kind, TVObjectBase* head, TVObjectBase* tail);
