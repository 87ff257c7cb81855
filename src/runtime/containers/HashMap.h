#pragma once

#include "runtime/containers/Hash.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/containers/Support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// Hashing and equality of a key type. Owners with a special hash (address tables with their own
// spreading) pass their own traits as the third template argument.
template <typename K>
struct HashMapTraits;

template <>
struct HashMapTraits<int> {
    static uint32_t Hash(int key) { return Hash_Int(key); }
    static bool Equals(int a, int b) { return Hash_IntEquals(a, b); }
};

template <>
struct HashMapTraits<int64_t> {
    static uint32_t Hash(int64_t key) { return Hash_Int64(key); }
    static bool Equals(int64_t a, int64_t b) { return Hash_IntEquals(a, b); }
};

template <>
struct HashMapTraits<const char*> {
    static uint32_t Hash(const char* key) { return Hash_CString(key); }
    static bool Equals(const char* a, const char* b) { return String_Equals(a, b); }
};

// Object pointers, as the collector's sets hold them: objects are at least 64 bytes apart, so the
// low six address bits carry nothing.
template <typename T>
struct HashMapTraits<T*> {
    static uint32_t Hash(T* key) {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 6) * 7 + 1);
    }
    static bool Equals(T* a, T* b) { return Hash_IntEquals(a, b); }
};

// One slot of the table; a hash of 0 marks it empty.
template <typename K, typename V>
struct HashMapElement {
    V value;
    K key;
    int32_t hash;
};

// Open addressing with Robin Hood probing: an insert takes the slot of any element that sits
// closer to its home than the new one would, which keeps probe lengths even and lets a failed
// lookup stop at the first element nearer home than the probe. Not locked; each owner guards its
// own.
template <typename K, typename V, typename Traits = HashMapTraits<K>>
class HashMap {
public:
    using Element = HashMapElement<K, V>;
    // Told about the old pair of an element that is replaced or removed.
    using DeleteCallback = void (*)(K key, V value);

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t threshold = 0;
    Element* elements = nullptr;
    DeleteCallback deleteCallback = nullptr;

    explicit HashMap(int32_t initialCapacity, DeleteCallback onDelete = nullptr) : deleteCallback(onDelete) {
        AllocElements(initialCapacity);
    }
    ~HashMap() { MemoryManager_Free(elements); }
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    // Drops every element (without the callback) and starts over empty at the given capacity,
    // rounded up to a power of two.
    void AllocElements(int32_t newCapacity) {
        MemoryManager_Free(elements);
        SetCapacity(newCapacity);
        elements = NewElements(capacity);
        count = 0;
    }

    // Moves every element into a table of the given capacity, rounded up to a power of two and
    // never too small to keep a slot free: placing into a full table would never end.
    void Rehash(int32_t newCapacity) {
        const int32_t rounded = RoundedCapacity(newCapacity > count ? newCapacity : count + 1);
        RehashInto(NewElements(rounded), rounded);
    }

    // Rehash into a table that the caller made: zeroed, of a power-of-two capacity above the count.
    // The map owns it from then on.
    void RehashInto(Element* table, int32_t tableCapacity) {
        Element* old = elements;
        const int32_t oldCapacity = capacity;
        SetCapacity(tableCapacity);
        elements = table;
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash > 0) Place<false>(old[i]);
        }
        MemoryManager_Free(old);
    }

    static int32_t RoundedCapacity(int32_t wanted) {
        return static_cast<int32_t>(Support_NextPowerOfTwo(wanted > 1 ? wanted : 1));
    }

    // Shrinks a map that emptied out to the smallest power of two that holds its elements at a low
    // load, never below the minimum; a map that would not get smaller is left alone.
    void Shrink(int32_t minimumCapacity) {
        const double wanted = std::max(double(minimumCapacity), std::ceil(count * 1.6666666));
        const uint64_t shrunk = Support_NextPowerOfTwo(static_cast<uint64_t>(wanted));
        if (shrunk <= static_cast<uint64_t>(capacity)) Rehash(static_cast<int32_t>(shrunk));
    }

    void Insert(K key, V value) {
        if (count > threshold) Rehash(capacity * 2);
        ++count;
        if (Place<true>(Element{value, key, StoredHash(key)})) --count;
    }

    // Keys are compared as well as hashes: 31 bits tell non-negative ints apart, but not a
    // negative int from its partner, nor key 0 from the key whose hash had to become 1.
    Element* Find(K key) const {
        const int32_t hash = StoredHash(key);
        uint32_t position = static_cast<uint32_t>(hash) & Mask();
        for (uint32_t distance = 0;; ++distance) {
            Element& element = elements[position];
            if (element.hash == 0) return nullptr;
            if (element.hash == hash && Traits::Equals(element.key, key)) return &element;
            if (distance > DistanceFromHome(element, position)) return nullptr;
            position = (position + 1) & Mask();
        }
    }

    // Asks for the element where a probe for the key starts: walks that look up or insert many
    // keys of a large table ask a few keys ahead, so that the probes do not wait on memory in turn.
    void PrefetchHome(K key) const {
        __builtin_prefetch(&elements[static_cast<uint32_t>(StoredHash(key)) & Mask()], 1);
    }

    // Removes the key and pulls the displaced elements after it one step back towards home, so
    // that no tombstones are needed. Answers whether the key was there.
    bool Delete(K key) {
        Element* found = Find(key);
        if (!found) return false;
        if (deleteCallback) deleteCallback(found->key, found->value);
        uint32_t position = static_cast<uint32_t>(found - elements);
        for (;;) {
            const uint32_t next = (position + 1) & Mask();
            const Element& following = elements[next];
            if (following.hash == 0 || DistanceFromHome(following, next) == 0) break;
            elements[position] = following;
            position = next;
        }
        elements[position] = Element{};
        --count;
        return true;
    }

    // Visits every occupied element in table order; the visitor must not insert or delete.
    template <typename Visitor>
    void ForEach(Visitor&& visit) {
        for (int32_t i = 0; i < capacity; ++i) {
            if (elements[i].hash != 0) visit(elements[i]);
        }
    }

private:
    // 31 bits of the key's hash; a key hashing to 0 would look like an empty slot, so it takes 1.
    static int32_t StoredHash(K key) {
        const uint32_t hash = Traits::Hash(key) & 0x7FFFFFFFu;
        return static_cast<int32_t>(hash | (hash == 0));
    }

    uint32_t Mask() const { return static_cast<uint32_t>(mask); }

    uint32_t DistanceFromHome(const Element& element, uint32_t position) const {
        return (static_cast<uint32_t>(capacity) + position - (static_cast<uint32_t>(element.hash) & Mask())) & Mask();
    }

    void SetCapacity(int32_t newCapacity) {
        const int32_t rounded = RoundedCapacity(newCapacity);
        capacity = rounded;
        mask = rounded - 1;
        // Computed in single precision, as the growth point has always been.
        threshold = static_cast<int32_t>(static_cast<float>(rounded) * 0.6f);
    }

    static Element* NewElements(int32_t tableCapacity) {
        return static_cast<Element*>(
            MemoryManager_Alloc(static_cast<size_t>(tableCapacity) * sizeof(Element), __FILE__, __LINE__, true));
    }

    // Robin Hood placement of one element. With kMayReplace an element of the same key takes the
    // new key and value instead, and the answer is true.
    template <bool kMayReplace>
    bool Place(Element carried) {
        uint32_t position = static_cast<uint32_t>(carried.hash) & Mask();
        uint32_t distance = 0;
        while (elements[position].hash != 0) {
            Element& resident = elements[position];
            const uint32_t residentDistance = DistanceFromHome(resident, position);
            if (residentDistance < distance) {
                std::swap(carried, resident);
                distance = residentDistance;
            } else if (kMayReplace && residentDistance == distance && resident.hash == carried.hash &&
                       Traits::Equals(resident.key, carried.key)) {
                if (deleteCallback) deleteCallback(resident.key, resident.value);
                resident.value = carried.value;
                resident.key = carried.key;
                return true;
            }
            position = (position + 1) & Mask();
            ++distance;
        }
        elements[position] = carried;
        return false;
    }
};
