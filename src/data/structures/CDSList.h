#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The container behind `ds_list_*`: a growable array of values. Slots from count up to capacity
// are not elements but keep what was last left there (real 0 in new or vacated storage,
// undefined where a clear released them); a set past the end and a copy carry them over.
class CDS_List {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    uint32_t destroyStamp = 0;
    // Set while the list is cleared, so that a mark that leads back to it destroys nothing.
    bool clearing = false;
    DS_ProxyLink proxy{DS_TYPE_LIST, this};

    CDS_List() = default;
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const RValue* value);
    // Index 0 .. count; anything else does nothing.
    void Insert(int32_t index, const RValue* value);
    // Grows the list to index + 1 when needed. previous, when given, receives the old content of
    // the slot. A negative index, or one at or beyond DS_MAX_ELEMENTS, is reported and stores
    // nothing.
    void Set(int32_t index, const RValue* value, RValue* previous = nullptr);
    void Replace(int32_t index, const RValue* value);
    void Delete(int32_t index);
    int32_t FindIndex(const RValue* value) const;
    RValue* GetItem(int32_t index) const { return index >= 0 && index < count ? &items[index] : nullptr; }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }

    // Destroys the structures that marked elements name, releases the elements and keeps the
    // storage.
    void Clear();
    void Sort(bool ascending);
    void Shuffle(DS_RandomBelow randomBelow);
    // A copy of every slot of the source up to its capacity, marks included, so that both lists
    // name the same nested structures; no source clears the list; the list itself as the source
    // leaves it as it is.
    void Assign(const CDS_List* source);

    bool ReadFromString(const char* text, bool legacy);
    // A new memory-manager text; the caller frees it.
    char* WriteToString() const;

private:
    bool Reserve(int64_t wanted);
};
