#include "runtime/containers/TextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextBuffer, ReserveGrowthRule) {
    struct Case {
        int32_t capacity, length, extra, expectedCapacity;
    };
    const Case cases[] = {
        {0, 0, 10, 15},    // empty: half again the request
        {16, 10, 6, 16},   // fits: unchanged
        {16, 10, 10, 24},  // half again the capacity is enough
        {4, 4, 100, 156},  // still too small: half again what is needed
        {0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        TextBuffer buffer;
        if (c.capacity) {
            TextBuffer_Reserve(&buffer, c.capacity);
            buffer.capacity = c.capacity;  // the starting state the row describes
            std::memset(buffer.text, 'a', static_cast<size_t>(c.length));
            buffer.length = c.length;
        }
        char* position = TextBuffer_Reserve(&buffer, c.extra);
        EXPECT_EQ(buffer.capacity, c.expectedCapacity) << c.capacity << "+" << c.extra;
        EXPECT_EQ(position, buffer.text + c.length);
        for (int32_t i = 0; i < c.length; ++i) ASSERT_EQ(buffer.text[i], 'a');
        TextBuffer_Free(&buffer);
        EXPECT_EQ(buffer.text, nullptr);
        EXPECT_EQ(buffer.capacity, 0);
    }
}
