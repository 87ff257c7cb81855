#pragma once

#include "runtime/memory/MemoryManager.h"

#include <cstdint>
#include <type_traits>

// Growable arrays of pointers and records whose storage comes from the memory manager. Not
// locked; each owner guards its own.

// An array of pointers. Each element leaves the array through ReleaseElement, which a plain
// cArray implements by emptying the slot and an owning array by also deleting what it points to.
template <typename T>
class cArray {
    static_assert(std::is_pointer_v<T>, "cArray holds pointers");

public:
    int64_t count = 0;
    T* items = nullptr;

    cArray() = default;
    virtual ~cArray() { Clear(); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // Empties slot index; false when there is no such slot.
    virtual bool ReleaseElement(int64_t index) {
        if (!HasSlot(index)) return false;
        items[index] = nullptr;
        return true;
    }

    // Elements beyond a shorter length are released; new slots start null.
    void SetLength(int64_t length) {
        if (length < 0) length = 0;
        if (length == count) return;
        for (int64_t i = length; i < count; ++i) ReleaseElement(i);
        if (length > 0) {
            items = static_cast<T*>(
                MemoryManager_Realloc(items, static_cast<size_t>(length) * sizeof(T), __FILE__, __LINE__));
            for (int64_t i = count; i < length; ++i) items[i] = nullptr;
        } else {
            MemoryManager_Free(items);
            items = nullptr;
        }
        count = length;
    }

    // Releases every element and frees the storage.
    void Clear() { SetLength(0); }

protected:
    bool HasSlot(int64_t index) const { return items && index >= 0 && index < count; }
};

// A cArray that deletes its elements.
template <typename T>
class cOwningArrayDelete : public cArray<T> {
public:
    // The base destructor's clear would no longer reach this class's release.
    ~cOwningArrayDelete() override { this->Clear(); }

    bool ReleaseElement(int64_t index) override {
        if (!this->HasSlot(index)) return false;
        delete this->items[index];
        return cArray<T>::ReleaseElement(index);
    }
};

// Pointers of which some are memory-manager blocks owned by the array and some are not; only the
// owned ones are freed, and only when the array is emptied or destroyed.
class cARRAY_MEMORY {
public:
    int32_t count = 0;
    void** items = nullptr;

    cARRAY_MEMORY() = default;
    ~cARRAY_MEMORY() { SetLength(0); }
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;

    // Length 0 frees the owned items and the storage; any other length keeps the items that fit
    // and leaves dropped ones to whoever holds them.
    void SetLength(int32_t length);
};

// Records held by value.
template <typename T>
class cARRAY_STRUCTURE {
public:
    int32_t count = 0;
    T* items = nullptr;

    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { Clear(); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    void Clear() {
        MemoryManager_Free(items);
        items = nullptr;
        count = 0;
    }
};

// A set of pointers kept in first-added order, for owners that hand out stable indices.
struct PtrArray {
    void** items = nullptr;
    int32_t capacity = 32;
    int32_t count = 0;

    PtrArray() = default;
    ~PtrArray() { MemoryManager_Free(items); }
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
};

// The index of pointer in the array, appending it (and doubling the capacity when full) when it
// is not there yet.
int32_t PtrArray_AddUnique(PtrArray* array, void* pointer);
