/*
 * Checks a chained hash table that stores pointers to items owned by the caller. Each bucket is a
 * list in insertion order, which decides what Find and Delete pick among equal keys and in what
 * order Clear hands items to its release callback.
 */
#include "runtime/containers/CHash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    int id;
};

}  // namespace

TEST(CHash, BucketsKeepInsertionOrderAndFindTheFirstMatch) {
    Item a{1}, b{2}, c{3};
    CHash<Item> table(4);
    table.Insert(1, &a);
    table.Insert(5, &b);  // same bucket as 1
    table.Insert(1, &c);  // a repeated key is appended, not replaced
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.Find(1), &a);
    EXPECT_EQ(table.Find(5), &b);
    // Key 9 falls into the same bucket as 1 and 5, so the miss comes from comparing keys along the
    // chain and not from an empty bucket.
    EXPECT_EQ(table.Find(9), nullptr);

    std::vector<int> order;
    table.ForEach([&](int, Item* item) { order.push_back(item->id); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Delete takes the first entry under the key, which uncovers the second one for the next Find.
    EXPECT_EQ(table.Delete(1), &a);
    EXPECT_EQ(table.Find(1), &c);
    EXPECT_EQ(table.Delete(5), &b);
    EXPECT_EQ(table.Delete(5), nullptr);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.BucketOf(1).head, table.BucketOf(1).tail);
}

TEST(CHash, NegativeKeysAndOddBucketCountsStayInsideTheTable) {
    Item item{0};
    // Counts of 0 and 6 are not powers of two, and the negative keys would index before the table
    // if used as they are.
    for (int buckets : {0, 1, 6, 512}) {
        CHash<Item> table(buckets);
        for (int key : {-1, -100000, 7, 100001}) {
            table.Insert(key, &item);
            EXPECT_EQ(table.Find(key), &item) << buckets << " " << key;
        }
        EXPECT_EQ(table.count, 4);
    }
}

TEST(CHash, ClearReleasesFromTheLastBucketHeadFirst) {
    std::vector<Item> items{{0}, {1}, {2}, {3}, {4}};
    CHash<Item> table(2);
    for (Item& item : items) table.Insert(item.id, &item);  // bucket 0: 0 2 4, bucket 1: 1 3
    std::vector<int> released;
    table.Clear([&](Item* item) { released.push_back(item->id); });
    EXPECT_EQ(released, (std::vector<int>{1, 3, 0, 2, 4}));
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.Find(0), nullptr);
    // A cleared table must accept inserts again.
    table.Insert(6, &items[0]);
    EXPECT_EQ(table.Find(6), &items[0]);
}

// An instance destructor takes other instances out of the id table while the table is emptied.
TEST(CHash, ClearSurvivesAReleaseThatRemovesOtherNodes) {
    // All four ids are even and share bucket 0. Releasing 0 deletes 4 further down the chain, so 4
    // is never handed to the callback and the walk must go on from 2 to 6.
    std::vector<Item> items{{0}, {2}, {4}, {6}};
    CHash<Item> table(2);
    for (Item& item : items) table.Insert(item.id, &item);
    std::vector<int> released;
    table.Clear([&](Item* item) {
        released.push_back(item->id);
        if (item->id == 0) table.Delete(4);
    });
    EXPECT_EQ(released, (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(table.count, 0);
}
