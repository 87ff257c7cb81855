/*
 * Exercises the table that maps integer handles to buffers, from creation and lookup to holds,
 * deletion and writes by handle. The table is shared between tests, so the fixture empties it
 * before and after each one, which is why a test can expect handle 0 first. Deleting respects
 * outstanding holds while freeing does not, so a hold can outlive its buffer and must then lead
 * nowhere.
 */
#include "data/buffers/BufferManager.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/memory/MemoryManager.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class BufferTable : public ::testing::Test {
protected:
    void SetUp() override { Buffer_FreeAll(); }
    void TearDown() override { Buffer_FreeAll(); }
};

TEST_F(BufferTable, HandsOutTheLowestFreeSlotAndDoublesWhenFull) {
    int32_t highest = 0, capacity = 0;
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 0);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(Buffer_Create(4, buffer_fixed, 1), 0) << "the first buffer of a run gets handle 0";
    Buffer_Count(&highest, &capacity);
    // Capacity outlives Buffer_FreeAll, so an earlier test may have enlarged the table; a lower
    // bound is all that can be expected here.
    EXPECT_GE(capacity, 32);
    // Handle 0 is taken, so starting at 1 fills the table exactly. With 32 slots the next handle
    // is 32 and the capacity becomes 64.
    for (int32_t i = 1; i < capacity; ++i) ASSERT_EQ(Buffer_Create(0, buffer_grow, 1), i);
    const int32_t full = capacity;
    EXPECT_EQ(Buffer_Create(0, buffer_grow, 1), full);
    EXPECT_EQ(Buffer_Count(&highest, &capacity), full + 1);
    EXPECT_EQ(capacity, full * 2);
    EXPECT_EQ(highest, full);

    Buffer_Free(0);
    EXPECT_EQ(Buffer_Get(0), nullptr);
    EXPECT_EQ(Buffer_Create(1, buffer_fixed, 1), 0) << "a freed handle comes back first";
    Buffer_FreeAll();
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 0);
    EXPECT_EQ(capacity, full * 2) << "the table never shrinks";
}

TEST_F(BufferTable, AnUnknownTypeIsReportedAndTakesNoSlot) {
    ReportCapture capture;
    EXPECT_EQ(Buffer_Create(4, 7, 1), -1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Unknown buffer type, should be one of "
                                                        "buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                                                        "buffer_vbuffer\n"});
    EXPECT_EQ(Buffer_Create(4, buffer_fast, 1), 0);
    EXPECT_EQ(Buffer_Create(-1, buffer_fixed, 1), -1) << "no buffer without its memory";
    // The fast buffer sits at 0, so an entry at 1 would mean the failed allocation had left a
    // buffer behind.
    EXPECT_EQ(Buffer_Get(1), nullptr);
}

TEST_F(BufferTable, BuffersFromMemoryUseAllTheirBytes) {
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(3, __FILE__, __LINE__, false));
    std::memcpy(block, "abc", 3);
    const int32_t standard = Buffer_CreateFromMemory(block, 3, true, buffer_wrap, 4);
    IBuffer* b = Buffer_Get(standard);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, block) << "standard buffers take the memory as it is";
    EXPECT_EQ(b->usedSize, 3);
    EXPECT_EQ(b->position, 0);
    EXPECT_EQ(b->type, buffer_wrap);
    EXPECT_EQ(b->alignment, 4);

    auto* copied = static_cast<uint8_t*>(MemoryManager_Alloc(3, __FILE__, __LINE__, false));
    std::memcpy(copied, "xyz", 3);
    IBuffer* fast = Buffer_Get(Buffer_CreateFromMemory(copied, 3, true, buffer_fast, 1));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fast->data), 3), "xyz") << "fast buffers copy the bytes";
    // The copy leaves the position behind the 3 bytes, while the standard buffer above starts at
    // 0. A reader of the fast buffer has to seek back first.
    EXPECT_EQ(fast->position, 3);
    EXPECT_EQ(fast->usedSize, 3);
}

TEST_F(BufferTable, DeletingWaitsForHoldersButFreeingDoesNot) {
    const int32_t index = Buffer_Create(4, buffer_fixed, 1);
    const BufferHold hold = Buffer_Hold(index);
    // A result of 1 means the hold kept the buffer alive. Once Buffer_Release brings the count to
    // 0, the same call returns 0 and empties the slot.
    EXPECT_EQ(Buffer_DeleteUnlessInUse(index), 1);
    ASSERT_NE(Buffer_Get(index), nullptr);
    EXPECT_EQ(Buffer_GetHeld(hold), Buffer_Get(index));
    Buffer_Release(hold);
    EXPECT_EQ(Buffer_Get(index)->inUseCount, 0);
    EXPECT_EQ(Buffer_DeleteUnlessInUse(index), 0);
    EXPECT_EQ(Buffer_Get(index), nullptr);
    EXPECT_EQ(Buffer_DeleteUnlessInUse(index), 0) << "a missing buffer is ignored";
    // Serial 0 marks a hold on nothing, so callers can tell that no buffer was there.
    EXPECT_EQ(Buffer_Hold(99).serial, 0u);
}

TEST_F(BufferTable, ABufferFreedUnderAHoldIsNeverReachedThroughIt) {
    const int32_t index = Buffer_Create(4, buffer_fixed, 1);
    const BufferHold hold = Buffer_Hold(index);
    Buffer_Free(index);
    // Old and new buffer now share one index, so the index alone cannot tell the hold which one it
    // belonged to.
    ASSERT_EQ(Buffer_Create(8, buffer_grow, 1), index) << "a new buffer takes the freed slot";
    EXPECT_EQ(Buffer_GetHeld(hold), nullptr) << "late data must not land in the new buffer";
    // The new buffer's count is 0; lowering it for a stale hold would make it -1 and upset later
    // delete checks.
    Buffer_Release(hold);
    EXPECT_EQ(Buffer_Get(index)->inUseCount, 0) << "nor may its count be lowered";
}

TEST_F(BufferTable, WritesByIndexReportAMissingBuffer) {
    const int32_t index = Buffer_Create(2, buffer_fixed, 1);
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(Buffer_WriteArray(index, bytes, 2), 0);
    // Two bytes filled the fixed buffer, so -2 comes from the buffer itself, while the -1 results
    // below mean there is no buffer at that index.
    EXPECT_EQ(Buffer_WriteArray(index, bytes, 1), -2);
    ReportCapture capture;
    RValue value;
    Value_InitReal(&value, 1);
    EXPECT_EQ(Buffer_Write(5, buffer_u8, &value), -1);
    EXPECT_EQ(Buffer_WriteArray(-1, bytes, 1), -1);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR!!! :: Illegal Buffer Index 5\n",
                                                         "ERROR!!! :: Illegal Buffer Index -1\n"}));
}

}  // namespace
