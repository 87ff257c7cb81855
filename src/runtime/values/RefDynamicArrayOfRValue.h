#pragma once

#include "runtime/code/CodeFrame.h"
#include "runtime/gc/GCYoungItems.h"
#include "runtime/objects/ObjectBase.h"

#include <cstddef>
#include <cstdint>

struct RValue;

// A script array. Values count their references to it, but only the collector frees it; the owner
// token names the self that may write into it without copying it first.
struct RefDynamicArrayOfRValue : TVObjectBase {
    static constexpr int32_t IMMUTABLE = 1;  // bit of arrayFlags
    static constexpr ptrdiff_t kItemSize = 16;

    int32_t refCount = 0;
    int32_t arrayFlags = 0;
    RValue* items = nullptr;
    TVObjectBase* owner = nullptr;
    int32_t length = 0;
    GCYoungItems youngItems;

    RefDynamicArrayOfRValue();
    ~RefDynamicArrayOfRValue() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    // Without a deferred list the array is deleted at once. With one, its strings and arrays are
    // handed over and the array itself is queued there, to be deleted once they are released.
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    // Empties the array, keeping its item block: every item released, or with a deferred list its
    // strings and arrays handed over in place.
    void ReleaseItems(GCDeferredList* deferred);

    void AddRef() { ++refCount; }
    // The count reaching 0 frees nothing: the collector decides.
    void DecRef() { --refCount; }
    // Values are 16 bytes; RValue is still incomplete where this header is first read.
    RValue* ItemAt(int32_t index) const {
        return reinterpret_cast<RValue*>(reinterpret_cast<char*>(items) + kItemSize * ptrdiff_t(index));
    }
    int32_t Length() const { return length; }
    // The cache line of the array's own fields (count, flags, items, length, young-item bits),
    // past the object header: what walks over many arrays ask for ahead.
    const void* OwnFields() const { return &refCount; }

    // Sets the length (negative counts as 0): dropped items are released, new ones read as the
    // number 0.
    void Resize(int32_t newLength);
    // For code that moves items about in place without the write barrier (shifts, sorts, swaps):
    // the collector's note of which items may hold young objects no longer fits them.
    void ItemsMoved() { youngItems.Forget(); }
    void ClaimOwner() {
        if (!owner) owner = Code_CurrentSelf;
    }
};
