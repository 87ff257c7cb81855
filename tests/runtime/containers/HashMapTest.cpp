/*
 * Runs an open-addressing hash map through random work against std::unordered_map, then pins down
 * replacement, growth, rehashing and key types one at a time. Inserting an existing key or
 * deleting one reports the old pair through an optional callback. Capacity is a power of two, and
 * the threshold decides when an insert grows the table. Tests that hold text keys keep the strings
 * alive themselves, since the map stores the pointers.
 */
#include "runtime/containers/HashMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Shared by the callback and the test that reads it, so that test clears it first.
std::vector<std::pair<int, int>> g_deleted;
void RecordDeleted(int key, int value) { g_deleted.emplace_back(key, value); }

// Puts every key into one of five homes, so that clusters, displacement and backward shifts are
// the rule rather than the exception.
struct CrowdedTraits {
    // The remainder takes the sign of the key, so adding 5 keeps the result between 1 and 9. Key
    // -7 gives -2 + 5 = 3, and key 7 gives 2 + 5 = 7.
    static uint32_t Hash(int key) { return static_cast<uint32_t>(key % 5 + 5); }
    static bool Equals(int a, int b) { return a == b; }
};

// The hash map against a reference map under random inserts, replacements, deletes and lookups.
template <typename Traits>
void CrossCheck(int keyRange, uint32_t seed) {
    // Starts small so that the random inserts drive it through several growth steps. The fixed
    // seed makes a failure repeatable.
    HashMap<int, int, Traits> map(8);
    std::unordered_map<int, int> reference;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> keys(-keyRange, keyRange);
    for (int step = 0; step < 20000; ++step) {
        const int key = keys(random);
        switch (random() % 3) {
        case 0:
            map.Insert(key, step);
            reference[key] = step;
            break;
        case 1:
            EXPECT_EQ(map.Delete(key), reference.erase(key) == 1) << "key " << key;
            break;
        default: {
            auto* element = map.Find(key);
            auto it = reference.find(key);
            // A mismatch has to stop the run here, because the lines below dereference both
            // results.
            ASSERT_EQ(element != nullptr, it != reference.end()) << "key " << key << " step " << step;
            if (element) {
                EXPECT_EQ(element->value, it->second);
            }
        }
        }
        ASSERT_EQ(map.count, static_cast<int32_t>(reference.size()));
    }
    // The first pass proves that nothing was lost. The second proves that nothing extra is there:
    // at() throws on a key the reference lacks, and the visit count exposes skipped or repeated
    // elements.
    for (const auto& [key, value] : reference) {
        auto* element = map.Find(key);
        ASSERT_NE(element, nullptr) << "key " << key;
        EXPECT_EQ(element->value, value);
    }
    int visited = 0;
    map.ForEach([&](auto& element) {
        ++visited;
        EXPECT_EQ(reference.at(element.key), element.value);
    });
    EXPECT_EQ(visited, map.count);
}

}  // namespace

TEST(HashMap, AgreesWithReferenceMap) {
    // The first run spreads 6001 possible keys with the default hash; the second packs 401 keys
    // into a few homes to stress probing.
    CrossCheck<HashMapTraits<int>>(3000, 1);
    CrossCheck<CrowdedTraits>(200, 2);
}

TEST(HashMap, InsertingAnExistingKeyReplacesAndReportsTheOldPair) {
    g_deleted.clear();
    HashMap<int, int> map(8, RecordDeleted);
    map.Insert(3, 30);
    map.Insert(4, 40);
    // The new pair takes the slot, the count stays at 2, and the callback gets the old pair (3,
    // 30).
    map.Insert(3, 31);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.Find(3)->value, 31);
    ASSERT_EQ(g_deleted.size(), 1u);
    EXPECT_EQ(g_deleted[0], std::make_pair(3, 30));

    EXPECT_TRUE(map.Delete(4));
    EXPECT_FALSE(map.Delete(4));
    ASSERT_EQ(g_deleted.size(), 2u);
    EXPECT_EQ(g_deleted[1], std::make_pair(4, 40));
    EXPECT_EQ(map.count, 1);
}

TEST(HashMap, GrowsOnTheInsertMadeWhileAboveThreshold) {
    HashMap<int, int> map(8);
    // The thresholds expected in these tests equal six tenths of the capacity rounded down: 8
    // gives 4, 16 gives 9 and 128 gives 76.
    EXPECT_EQ(map.threshold, 4);
    // The fifth insert finds 4 entries, which is not above the threshold of 4, so the table stays
    // at 8. The sixth finds 5 and doubles it first.
    for (int key = 0; key < 5; ++key) map.Insert(key, key);
    EXPECT_EQ(map.capacity, 8);
    map.Insert(5, 5);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.mask, 15);
    EXPECT_EQ(map.threshold, 9);
    for (int key = 0; key < 6; ++key) EXPECT_EQ(map.Find(key)->value, key);
}

// Key 0 hashes to 1 and key 1903481007 to 0 in 31 bits; -1 and 0x7FFFFFFF share their 31-bit
// hash. Each must stay findable and apart from its partner.
TEST(HashMap, KeysWithZeroOrSharedHashesStayApart) {
    const std::pair<int, int> partners[] = {{0, 1903481007}, {-1, 0x7FFFFFFF}};
    for (const auto& [a, b] : partners) {
        HashMap<int, int> map(8);
        map.Insert(a, 1);
        map.Insert(b, 2);
        EXPECT_EQ(map.count, 2);
        ASSERT_NE(map.Find(a), nullptr) << a;
        ASSERT_NE(map.Find(b), nullptr) << b;
        EXPECT_EQ(map.Find(a)->value, 1);
        EXPECT_EQ(map.Find(b)->value, 2);
        // Removing one partner must leave the other reachable, even where both sat in the same
        // probe run.
        EXPECT_TRUE(map.Delete(b));
        EXPECT_EQ(map.Find(b), nullptr);
        EXPECT_EQ(map.Find(a)->value, 1);
    }
}

TEST(HashMap, TextKeysCompareByContent) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back("name_" + std::to_string(i));
    HashMap<const char*, int> map(128);
    // The map keeps these pointers, so the vector is filled completely beforehand; growing it
    // later could move the characters of short strings.
    for (int i = 0; i < 500; ++i) map.Insert(names[i].c_str(), i);
    for (int i = 0; i < 500; i += 2) EXPECT_TRUE(map.Delete(names[i].c_str()));
    EXPECT_EQ(map.count, 250);
    for (int i = 0; i < 500; ++i) {
        const std::string probe = "name_" + std::to_string(i);  // another buffer, same text
        auto* element = map.Find(probe.c_str());
        if (i % 2) {
            ASSERT_NE(element, nullptr) << probe;
            EXPECT_EQ(element->value, i);
            // Compares addresses: the element still holds the pointer it was inserted with, not
            // the probe's.
            EXPECT_EQ(element->key, names[i].c_str());
        } else {
            EXPECT_EQ(element, nullptr) << probe;
        }
    }
    EXPECT_EQ(map.Find("name_"), nullptr);
    EXPECT_EQ(map.Find(""), nullptr);
}

TEST(HashMap, ReplacingATextKeyHandsTheOldKeyToTheCallback) {
    // A static needs no capture, so the lambda can still convert to a plain function pointer.
    static const char* released;
    released = nullptr;
    HashMap<const char*, int> map(8, [](const char* key, int) { released = key; });
    // Two buffers with equal text, so the address tells which of the two keys was handed back.
    const std::string first = "x";
    const std::string second = "x";
    map.Insert(first.c_str(), 1);
    map.Insert(second.c_str(), 2);
    EXPECT_EQ(released, first.c_str());
    EXPECT_EQ(map.Find("x")->key, second.c_str());
    EXPECT_EQ(map.Find("x")->value, 2);
}

TEST(HashMap, ObjectPointerSet) {
    // The alignment makes the low six bits of every address zero, so a hash that leaned on them
    // would pile all keys into one place.
    struct alignas(64) Object {
        char body[64];
    };
    std::vector<Object> objects(1000);
    HashMap<Object*, Object*> set(16);
    for (Object& object : objects) set.Insert(&object, &object);
    for (size_t i = 0; i < objects.size(); i += 3) EXPECT_TRUE(set.Delete(&objects[i]));
    for (size_t i = 0; i < objects.size(); ++i) {
        auto* element = set.Find(&objects[i]);
        EXPECT_EQ(element != nullptr, i % 3 != 0) << i;
        if (element) {
            EXPECT_EQ(element->value, &objects[i]);
        }
    }
}

TEST(HashMap, Int64KeysAndElementLayouts) {
    HashMap<int64_t, int> map(8);
    // The keys high | 1 and 1 agree in their low 32 bits, so comparing or storing just those bits
    // would mix up their values.
    const int64_t high = int64_t{7} << 32;
    map.Insert(high | 1, 1);
    map.Insert(high | 2, 2);
    map.Insert(1, 3);
    EXPECT_EQ(map.Find(high | 1)->value, 1);
    EXPECT_EQ(map.Find(high | 2)->value, 2);
    EXPECT_EQ(map.Find(1)->value, 3);
    EXPECT_EQ(map.Find(high), nullptr);

    // Value, key, hash in that order, as the tables are sized.
    EXPECT_EQ(sizeof(HashMap<int, void*>::Element), 16u);
    EXPECT_EQ(sizeof(HashMap<int, int>::Element), 12u);
    // With 8-byte pointers, the int value is padded to 8, the key takes 8, and the hash is padded
    // to 8.
    EXPECT_EQ(sizeof(HashMap<const char*, int>::Element), 24u);
}

TEST(HashMap, AllocElementsEmptiesAndRehashKeepsEverything) {
    HashMap<int, int> map(8);
    for (int key = 0; key < 50; ++key) map.Insert(key, key);
    map.Rehash(128);
    EXPECT_EQ(map.capacity, 128);
    EXPECT_EQ(map.threshold, 76);
    for (int key = 0; key < 50; ++key) EXPECT_EQ(map.Find(key)->value, key);
    map.Rehash(4);  // too small for 50: taken up to the next size that leaves a slot free
    EXPECT_EQ(map.capacity, 64);
    for (int key = 0; key < 50; ++key) EXPECT_EQ(map.Find(key)->value, key);
    // Unlike Rehash, this drops the entries. The request of 12 is rounded up to 16.
    map.AllocElements(12);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.count, 0);
    EXPECT_EQ(map.Find(3), nullptr);
}
