#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The container behind `ds_stack_*`: elements items[0 .. count-1], the top last.
class CDS_Stack {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_ProxyLink proxy{DS_TYPE_STACK, this};

    CDS_Stack() = default;
    ~CDS_Stack() { Clear(); }
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue* value);
    // The slot of the removed top, which hands its value (and its reference) to the caller; null
    // when empty.
    RValue* Pop();
    RValue* Top() const { return count > 0 ? &items[count - 1] : nullptr; }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    // Releases the elements and gives up the storage.
    void Clear();
    // The source's capacity and a copy of its elements; the stack itself as the source
    // leaves it as it is.
    void Assign(const CDS_Stack* source);

    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString() const;
};
