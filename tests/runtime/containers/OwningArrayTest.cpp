/*
 * Checks what happens to elements when an array shrinks, is cleared or is destroyed, for a plain
 * pointer array, one that deletes its elements and one that frees memory manager blocks. A pointer
 * list that refuses duplicates is covered as well.
 */
#include "runtime/containers/OwningArray.h"

#include <gtest/gtest.h>

namespace {

// Counts live objects across all tests of the program, so each test has to bring it back to where
// it started.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

}  // namespace

TEST(cArray, SetLengthNullsNewSlotsAndOnlyEmptiesDroppedOnes) {
    Counted kept;
    cArray<Counted*> array;
    array.SetLength(3);
    ASSERT_EQ(array.count, 3);
    for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(array.items[i], nullptr);
    array.items[2] = &kept;
    // Drops the slot that points to kept; the object is on the stack and must not be deleted.
    array.SetLength(1);
    EXPECT_EQ(array.count, 1);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_FALSE(array.ReleaseElement(1));
    array.Clear();
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.items, nullptr);
}

TEST(cArray, OwningArrayDeletesOnShrinkClearAndDestruction) {
    {
        cOwningArrayDelete<Counted*> array;
        array.SetLength(4);
        for (int64_t i = 0; i < 4; ++i) array.items[i] = new Counted;
        // Deletes the elements in slots 2 and 3, which leaves two alive.
        array.SetLength(2);
        EXPECT_EQ(Counted::alive, 2);
        array.SetLength(3);  // the regrown slot is empty, not the deleted element
        EXPECT_EQ(array.items[2], nullptr);
        // Through the base, as owners that keep either kind call it.
        cArray<Counted*>& base = array;
        // The call must reach the deleting version although the static type is the plain array.
        EXPECT_TRUE(base.ReleaseElement(0));
        EXPECT_EQ(Counted::alive, 1);
    }
    // The destructor deletes the one element left. Deleting slot 0 a second time would push the
    // count below zero.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(cARRAY_MEMORY, EmptyingFreesOnlyOwnedBlocks) {
    static int foreign[2];
    cARRAY_MEMORY array;
    array.SetLength(3);
    EXPECT_EQ(array.items[2], nullptr);
    array.items[0] = &foreign[0];
    array.items[1] = MemoryManager_Alloc(40, __FILE__, __LINE__, false);
    array.items[2] = &foreign[1];
    array.SetLength(0);  // freeing a foreign pointer would crash here
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.items, nullptr);
}

TEST(PtrArray, AddUniqueGivesStableIndicesAndGrows) {
    PtrArray array;
    int values[100];
    for (int i = 0; i < 100; ++i) EXPECT_EQ(PtrArray_AddUnique(&array, &values[i]), i);
    EXPECT_EQ(array.capacity, 128);
    // A known address returns its first index and adds nothing, so the count stays at 100.
    EXPECT_EQ(PtrArray_AddUnique(&array, &values[0]), 0);
    EXPECT_EQ(PtrArray_AddUnique(&array, &values[77]), 77);
    EXPECT_EQ(array.count, 100);
}
