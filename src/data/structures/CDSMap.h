#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/containers/CHash.h"
#include "runtime/values/Value.h"

#include <cstdint>

struct json_object;

// One pair of a map; the key comes first.
struct DS_MapEntry {
    RValue key;
    RValue value;
};

// The bucket hash of a map key: a CRC-32 of the double, the text or the payload by kind, so that a
// real, int32, int64 or bool of the same number hash alike.
int32_t DS_KeyHash(const RValue* key);

// The container behind `ds_map_*` and the maps the runner builds itself: pairs in a chained hash
// whose bucket count is fixed at creation. Iteration goes through the buckets in order and each
// bucket in insertion order, so it follows the keys' hashes, not the order of insertion overall.
class CDS_Map {
public:
    // Bucket counts are held to this many: a map's buckets are allocated whole at creation.
    static constexpr int32_t kMaxBuckets = 1 << 20;

    CHash<DS_MapEntry>* hash;
    uint32_t destroyStamp = 0;
    // Numbers every map made, from 1: a map made later in a freed one's slot, even at the same
    // address, is told from it by this.
    const uint64_t serial;
    // Set while the map is cleared, so that a mark that leads back to it destroys nothing.
    bool clearing = false;
    DS_ProxyLink proxy{DS_TYPE_MAP, this};

    CDS_Map() : CDS_Map(256) {}
    // Counts below 1 make one bucket, counts above kMaxBuckets make kMaxBuckets.
    explicit CDS_Map(int32_t bucketCount);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    DS_MapEntry* Find(const RValue* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // False, changing nothing, when the key is present.
    bool Add(const RValue* key, const RValue* value);
    // Add with a string key and, as value, the text when given, else the number.
    bool AddKeyValue(const char* key, double number, const char* valueText);
    // Replaces key and value of a present key, or adds the pair. out, when given, receives the old
    // value, or the new one for a new key. Keys of kinds that cannot be map keys are reported and
    // still stored.
    void Set(const RValue* key, const RValue* value, RValue* out = nullptr);
    // Replaces the value of a present key (true), or adds the pair (false).
    bool Replace(const RValue* key, const RValue* value);
    void Delete(const RValue* key);

    DS_MapEntry* FindFirst() const;
    DS_MapEntry* FindLast() const;
    // The entries after and before the first entry whose key compares equal to the key, found by
    // comparison alone, without the hash.
    DS_MapEntry* FindNext(const RValue* key) const;
    DS_MapEntry* FindPrevious(const RValue* key) const;
    int32_t Size() const { return hash->count; }
    bool Empty() const { return hash->count == 0; }

    // Destroys the structures that marked values name, then frees every entry.
    void Clear();
    // Frees this map's entries (without destroying nested structures) and copies every entry of
    // the source in its order, marks included. The map itself as the source ends empty.
    void Assign(const CDS_Map* source);
    // Appends the pair to its bucket without looking for the key.
    void Append(const RValue* key, const RValue* value);

    bool ReadFromString(const char* text);
    char* WriteToString() const;
    // A new json-c object of the entries in iteration order, keys as text; a later key whose text
    // equals an earlier one's replaces it.
    json_object* ToJSON() const;

    template <typename Visit>
    void ForEachEntry(Visit&& visit) const {
        hash->ForEach([&](int32_t, DS_MapEntry* entry) { visit(entry); });
    }

private:
    void FreeEntries();
};
