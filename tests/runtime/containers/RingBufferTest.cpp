/*
 * Checks a byte ring buffer for one writer and one reader. Write and Read move as much as fits or
 * is there and return that number, so callers loop over short transfers. One slot stays unused, so
 * a ring of size 8 holds 7 bytes.
 */
#include "runtime/containers/RingBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(RingBuffer, HoldsOneByteLessThanItsSize) {
    RingBuffer ring(8);
    const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.Write(bytes, 10), 7u);
    EXPECT_EQ(ring.ReadAvailable(), 7u);
    EXPECT_EQ(ring.Write(bytes, 1), 0u);
    uint8_t out[10] = {};
    EXPECT_EQ(ring.Read(out, 10), 7u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), std::vector<uint8_t>(bytes, bytes + 7));
    EXPECT_EQ(ring.Read(out, 10), 0u);
}

TEST(RingBuffer, WrapsAroundTheEnd) {
    RingBuffer ring(8);
    uint8_t out[8];
    const uint8_t first[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(ring.Write(first, 5), 5u);
    ASSERT_EQ(ring.Read(out, 5), 5u);  // both indices now at 5
    const uint8_t second[6] = {10, 11, 12, 13, 14, 15};
    EXPECT_EQ(ring.Write(second, 6), 6u);  // 3 bytes to the end, 3 from the start
    EXPECT_EQ(ring.ReadAvailable(), 6u);
    EXPECT_EQ(ring.Read(out, 4), 4u);
    // The first read took offsets 5, 6, 7 and 0, crossing the end. Two bytes remain, so asking for
    // 4 returns 2.
    EXPECT_EQ(ring.Read(out + 4, 4), 2u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(second, second + 6));
}

// One less than a size of zero must not wrap around to a huge capacity.
TEST(RingBuffer, SizeZeroHoldsNothing) {
    RingBuffer ring(0);
    uint8_t byte = 1;
    EXPECT_EQ(ring.Write(&byte, 1), 0u);
    EXPECT_EQ(ring.ReadAvailable(), 0u);
    EXPECT_EQ(ring.Read(&byte, 1), 0u);
}

TEST(RingBuffer, OneWriterAndOneReaderOnDifferentThreads) {
    constexpr size_t kTotal = 1 << 20;
    RingBuffer ring(1000);  // not a divisor of the chunk sizes, so every offset gets used
    std::thread writer([&] {
        uint8_t chunk[333];
        size_t sent = 0;
        while (sent < kTotal) {
            const size_t n = std::min(sizeof chunk, kTotal - sent);
            // The value follows from the position in the whole stream. Since 7 is odd, 256
            // neighbouring bytes all differ, so a lost, repeated or shifted byte shows up in the
            // reader.
            for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<uint8_t>((sent + i) * 7);
            size_t done = 0;
            while (done < n) {
                // A full ring takes part of the chunk or nothing, so the rest is offered again
                // after giving the reader a turn.
                done += ring.Write(chunk + done, n - done);
                std::this_thread::yield();
            }
            sent += n;
        }
    });
    uint8_t chunk[257];
    size_t received = 0;
    bool ordered = true;
    while (received < kTotal) {
        const size_t n = ring.Read(chunk, sizeof chunk);
        // Gathers the outcome in one flag instead of raising a check for each of the million
        // bytes.
        for (size_t i = 0; i < n; ++i) ordered &= chunk[i] == static_cast<uint8_t>((received + i) * 7);
        received += n;
        if (!n) std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(ring.ReadAvailable(), 0u);
}
