/*
 * Stores key and value pairs in hash buckets, where a lookup picks the bucket from the key's hash
 * and then walks its chain. A pair is found only when both the stored hash and DS_Compare agree,
 * so keys that compare equal must also hash alike. Adding, setting and replacing look the key up
 * first and share Append for new pairs. Clearing destroys nested structures before it frees the
 * entries that name them, while deleting or assigning frees entries alone.
 */
#include "data/structures/CDSMap.h"

#include "data/structures/DSNestedDestroy.h"
#include "data/structures/DsMutex.h"
#include "runtime/containers/CRC32.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <atomic>

namespace {

using Node = CHash<DS_MapEntry>::Node;

int32_t HashOfDouble(double x) { return static_cast<int32_t>(CRC32_Calculate(&x, sizeof x)); }

// Kinds that Set refuses as keys (and still stores): vectors, accessors, null, iterators and
// anything past the last kind.
bool IsIllegalKeyKind(uint32_t kind) {
    switch (kind) {
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR:
        return true;
    default:
        return kind > VALUE_REF;
    }
}

DS_MapEntry* NewEntry() {
    return static_cast<DS_MapEntry*>(MemoryManager_Alloc(sizeof(DS_MapEntry), __FILE__, __LINE__, true));
}

// The contents go first, since freeing the entry's memory does not release what its key and value
// hold.
void FreeEntry(DS_MapEntry* entry) {
    Value_Free(&entry->key);
    Value_Free(&entry->value);
    MemoryManager_Free(entry);
}

// Every node in iteration order, until visit answers true; that node is returned.
template <typename Visit>
Node* FindNodeInOrder(const CHash<DS_MapEntry>* hash, Visit&& visit) {
    // The mask is itself the last bucket index, hence the inclusive bound.
    for (int32_t i = 0; i <= hash->mask; ++i) {
        for (Node* node = hash->buckets[i].head; node; node = node->next) {
            if (visit(node)) return node;
        }
    }
    return nullptr;
}

}  // namespace

int32_t DS_KeyHash(const RValue* key) {
    switch (Value_Kind(key)) {
    case VALUE_REAL:
        return HashOfDouble(key->real);
    case VALUE_STRING:
        return static_cast<int32_t>(CRC32_CalculateString(key->str ? key->str->text : nullptr));
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
        // Hashes the 64-bit payload as it stands, not the contents it may refer to.
        return static_cast<int32_t>(CRC32_Calculate(&key->v64, sizeof key->v64));
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    default:
        // Other kinds hash as their double, so int32 5 lands with real 5.0. Large int64 keys can
        // share a hash, as 9007199254740993 and 9007199254740992 do, and are left to DS_Compare to
        // tell apart.
        return HashOfDouble(Value_ToReal(key));
    }
}

namespace {
// Maps are made on any thread.
std::atomic<uint64_t> s_nextMapSerial{1};
}  // namespace

CDS_Map::CDS_Map(int32_t bucketCount)
    : hash(new CHash<DS_MapEntry>(std::clamp(bucketCount, 1, kMaxBuckets))), serial(s_nextMapSerial++) {}

// Clear walks the hash, so it has to run before the hash is deleted.
CDS_Map::~CDS_Map() {
    Clear();
    delete hash;
}

DS_MapEntry* CDS_Map::Find(const RValue* key) const {
    const int32_t keyHash = DS_KeyHash(key);
    for (Node* node = hash->BucketOf(keyHash).head; node; node = node->next) {
        // The stored hash is compared first, which spares a value comparison for most other keys
        // in the bucket.
        if (node->key == keyHash && DS_Compare(&node->value->key, key) == 0) return node->value;
    }
    return nullptr;
}

// Callers that need unique keys must call Find first, because a second pair with the same key
// would sit behind the first and stay hidden from Find.
void CDS_Map::Append(const RValue* key, const RValue* value) {
    DS_MapEntry* entry = NewEntry();
    proxy.StoreFresh(&entry->key, key);
    proxy.StoreFresh(&entry->value, value);
    hash->Insert(DS_KeyHash(key), entry);
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
    if (Find(key)) return false;
    Append(key, value);
    return true;
}

bool CDS_Map::AddKeyValue(const char* key, double number, const char* valueText) {
    RValue keyValue;
    RValue value;
    Value_InitString(&keyValue, key);
    if (valueText) Value_InitString(&value, valueText);
    else Value_InitReal(&value, number);
    const bool added = Add(&keyValue, &value);
    // The temporaries are freed on both outcomes, added or refused.
    Value_Free(&keyValue);
    Value_Free(&value);
    return added;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* out) {
    if (IsIllegalKeyKind(Value_Kind(key))) Error_Report("Illegal key type for ds_map");
    // Both are prepared before the lookup, so the overwrite below can use StoreOwned directly.
    proxy.EnsureFor(key);
    proxy.EnsureFor(value);
    if (DS_MapEntry* entry = Find(key)) {
        // The old value is handed out before the store replaces it.
        if (out) Value_Assign(out, &entry->value);
        // The key is rewritten too, so its kind may change, from real 1 to int32 1 for instance.
        // The entry stays in its bucket because Find has already matched the hash.
        proxy.StoreOwned(&entry->key, key);
        proxy.StoreOwned(&entry->value, value);
        return;
    }
    if (out) Value_Assign(out, value);
    Append(key, value);
}

bool CDS_Map::Replace(const RValue* key, const RValue* value) {
    DS_MapEntry* entry = Find(key);
    if (!entry) {
        Append(key, value);
        return false;
    }
    // Unlike Set, this keeps the stored key as it was.
    proxy.Store(&entry->value, value);
    return true;
}

void CDS_Map::Delete(const RValue* key) {
    const int32_t keyHash = DS_KeyHash(key);
    // Repeats the walk of Find because the removal needs the node, not just the entry.
    for (Node* node = hash->BucketOf(keyHash).head; node; node = node->next) {
        if (node->key == keyHash && DS_Compare(&node->value->key, key) == 0) {
            // Fetched before the node is removed, as the entry is still to be freed afterwards.
            DS_MapEntry* entry = node->value;
            hash->Remove(node);
            FreeEntry(entry);
            return;
        }
    }
}

DS_MapEntry* CDS_Map::FindFirst() const {
    for (int32_t i = 0; i <= hash->mask; ++i) {
        if (Node* node = hash->buckets[i].head) return node->value;
    }
    return nullptr;
}

DS_MapEntry* CDS_Map::FindLast() const {
    // The mirror of FindFirst: buckets from the last down, taking each chain's tail.
    for (int32_t i = hash->mask; i >= 0; --i) {
        if (Node* node = hash->buckets[i].tail) return node->value;
    }
    return nullptr;
}

DS_MapEntry* CDS_Map::FindNext(const RValue* key) const {
    bool found = false;
    // The visitor stops one node after the match. With keys in the order A, B, C, asking for B
    // gives C, while C or an absent key gives null.
    Node* next = FindNodeInOrder(hash, [&](Node* node) {
        if (found) return true;
        found = DS_Compare(key, &node->value->key) == 0;
        return false;
    });
    return next ? next->value : nullptr;
}

DS_MapEntry* CDS_Map::FindPrevious(const RValue* key) const {
    Node* previous = nullptr;
    Node* match = FindNodeInOrder(hash, [&](Node* node) {
        if (DS_Compare(key, &node->value->key) == 0) return true;
        previous = node;
        return false;
    });
    // Without a match, previous is left at the last node, so the match has to be checked as well.
    // A match on the first node has no previous and gives null.
    return match && previous ? previous->value : nullptr;
}

void CDS_Map::FreeEntries() { hash->Clear(FreeEntry); }

void CDS_Map::Clear() {
    DsMutexLock lock;
    DS_ClearingScope scope(&clearing);
    // Only values are looked at for nested structures, not keys.
    ForEachEntry([](DS_MapEntry* entry) { DS_DestroyNested(&entry->value); });
    FreeEntries();
    proxy.Detach();
}

void CDS_Map::Assign(const CDS_Map* source) {
    FreeEntries();
    proxy.EnsureLike(source->proxy);
    // The bucket count is not taken over, so with a different one the copy may iterate in another
    // order than the source.
    source->ForEachEntry([&](const DS_MapEntry* entry) { Append(&entry->key, &entry->value); });
}
