/*
 * Checks maps for the order of their entries, the identity of keys, the results of their editing
 * calls, and creation from pairs in the handle table. Iteration goes bucket by bucket, so expected
 * orders are computed from DS_KeyHash and a bucket mask instead of being written out. Keys made
 * for a test are freed by it once the map has its own reference. Two lookups matter here: Find
 * uses the hash, while stepping to a neighbour compares keys without it.
 */
#include "data/structures/CDSMap.h"
#include "data/structures/DSMapServices.h"
#include "data/DSTestSupport.h"
#include "runtime/ReportCapture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace ds_test;

namespace {

class Maps : public DSTest {};

// The text of each key is copied while walking, so the result stays valid if the map changes
// later.
std::vector<std::string> KeysInOrder(const CDS_Map& map) {
    std::vector<std::string> keys;
    map.ForEachEntry([&](const DS_MapEntry* entry) { keys.push_back(TextOf(&entry->key)); });
    return keys;
}

// The string keys "k0" .. "k{n-1}", in the order that buckets of the given mask put them.
std::vector<std::string> KeysByBucket(const std::vector<std::string>& inserted, int32_t mask) {
    std::vector<std::string> keys = inserted;
    auto bucket = [mask](const std::string& key) {
        RValue value = Str(key.c_str());
        const int32_t b = DS_KeyHash(&value) & mask;
        Value_Free(&value);
        return b;
    };
    // The sort must be stable, because keys that share a bucket stay in the order they were added.
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return bucket(a) < bucket(b); });
    return keys;
}

void AddKeys(CDS_Map& map, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        RValue k = Str(key.c_str()), v = Real(1);
        map.Add(&k, &v);
        Value_Free(&k);
    }
}

TEST_F(Maps, IterationFollowsTheBucketsNotTheInsertion) {
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back("k" + std::to_string(i));
    CDS_Map map;
    AddKeys(map, keys);
    // A default map has 256 buckets, hence the mask 255.
    EXPECT_EQ(KeysInOrder(map), KeysByBucket(keys, 255));
    EXPECT_EQ(TextOf(&map.FindFirst()->key), KeysByBucket(keys, 255).front());
    EXPECT_EQ(TextOf(&map.FindLast()->key), KeysByBucket(keys, 255).back());

    // A single bucket keeps insertion order; a key deleted and added again goes to the back.
    CDS_Map one(1);
    AddKeys(one, {"a", "b", "c"});
    RValue a = Str("a");
    one.Delete(&a);
    AddKeys(one, {"a"});
    EXPECT_EQ(KeysInOrder(one), (std::vector<std::string>{"b", "c", "a"}));
    Value_Free(&a);

    // A copy into fewer buckets recomputes each bucket and keeps the source's order within it.
    CDS_Map small(64);
    small.Assign(&map);
    // The inner call gives the source's order and the outer one regroups it for 64 buckets. Hashes
    // 1 and 65, for example, lie in separate buckets of the source but share bucket 1 here, where
    // the key with hash 1 stays ahead.
    EXPECT_EQ(KeysInOrder(small), KeysByBucket(KeysByBucket(keys, 255), 63));
}

TEST_F(Maps, KeysAreOneWhenTheirNumberAndHashAgree) {
    CDS_Map map;
    RValue realOne = Real(1), int32One = Raw(VALUE_INT32, 1), text5 = Str("5"), five = Real(5);
    RValue point3 = Real(0.3), sum = Real(0.1 + 0.2), v = Real(0);
    EXPECT_TRUE(map.Add(&realOne, &v));
    // An int32 1 and a real 1 are the same key, so the second Add is refused. Text "5" and the
    // number 5 below are two keys.
    EXPECT_FALSE(map.Add(&int32One, &v));
    EXPECT_TRUE(map.Add(&text5, &v));
    EXPECT_TRUE(map.Add(&five, &v));
    EXPECT_TRUE(map.Add(&point3, &v));
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so its hash differs and the lookup misses
    // although the precision would call them equal.
    EXPECT_EQ(map.Find(&sum), nullptr);
    // Stepping compares without the hash: 0.1 + 0.2 steps from 0.3.
    const DS_MapEntry* after = map.FindNext(&point3);
    EXPECT_EQ(map.FindNext(&sum), after);
    EXPECT_EQ(map.FindNext(&map.FindLast()->key), nullptr);
    EXPECT_EQ(map.FindPrevious(&map.FindFirst()->key), nullptr);
    RValue absent = Real(77);
    EXPECT_EQ(map.FindNext(&absent), nullptr);
    EXPECT_EQ(map.FindPrevious(&absent), nullptr);
    Value_Free(&text5);
}

TEST_F(Maps, SetReplaceAndTheirResults) {
    CDS_Map map;
    RValue key = Str("k"), first = Real(1), second = Real(2), out = Undefined();
    // For a new key the out value receives what was stored; for an existing key, as in the next
    // Set, it receives the value that was replaced.
    map.Set(&key, &first, &out);
    EXPECT_TRUE(IsReal(&out, 1));
    map.Set(&key, &second, &out);
    EXPECT_TRUE(IsReal(&out, 1));
    EXPECT_TRUE(map.Replace(&key, &first));
    RValue other = Str("other");
    // False means the key was not there before, yet the pair is stored all the same, which is why
    // the size is 2.
    EXPECT_FALSE(map.Replace(&other, &first));
    EXPECT_EQ(map.Size(), 2);
    map.Delete(&other);
    // Deleting a key that is already gone changes nothing.
    map.Delete(&other);
    EXPECT_EQ(map.Size(), 1);
    Value_Free(&key);
    Value_Free(&other);
}

TEST_F(Maps, SelfCopyEmptiesTheMap) {
    CDS_Map map;
    AddKeys(map, {"a", "b"});
    // Unlike a list, which keeps its contents when assigned to itself, a map loses them, so a
    // caller that wants to keep the entries must rule out equal source and target.
    map.Assign(&map);
    EXPECT_TRUE(map.Empty());
}

TEST_F(Maps, PairsMakeAMapInATableSlot) {
    // Each pair is a key, a number and a text, and the number counts only when the text is null.
    // The second "hp" does not overwrite the first, so 100 stays and the map has two entries.
    const int32_t handle = DS_CreateMapFromPairs(3, "hp", 100.0, nullptr, "name", 0.0, "tavi", "hp", 5.0, nullptr);
    CDS_Map* map = DS_GetMap(handle);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);
    RValue hp = Str("hp"), name = Str("name");
    EXPECT_TRUE(IsReal(&map->Find(&hp)->value, 100));
    EXPECT_EQ(TextOf(&map->Find(&name)->value), "tavi");
    EXPECT_TRUE(DS_MapTryAddReal(handle, "x", 1));
    // True here does not mean that an entry was added: "x" is already present and the size only
    // reaches 3. False comes back for a null key or a handle without a map.
    EXPECT_TRUE(DS_MapTryAddBool(handle, "x", true));
    EXPECT_FALSE(DS_MapTryAddReal(handle, nullptr, 1));
    EXPECT_FALSE(DS_MapTryAddReal(handle + 1, "x", 1));
    EXPECT_EQ(map->Size(), 3);
    Value_Free(&hp);
    Value_Free(&name);
}

TEST_F(Maps, IllegalKeysAreReportedAndStillStored) {
    CDS_Map map;
    RValue key = Raw(VALUE_VEC3, 0), value = Real(1);
    ReportCapture capture;
    map.Set(&key, &value);
    // The report does not stop the store, so the entry exists after the error line.
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Illegal key type for ds_map\n"});
}

}  // namespace
