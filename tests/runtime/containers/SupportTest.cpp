/*
 * Covers small helpers: rounding up to a power of two, cutting the folder from a path, a modulo
 * for positive divisors and an unsigned key comparison for bsearch. Each is a table of inputs and
 * expected results.
 */
#include "runtime/containers/Support.h"

#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Support, NextPowerOfTwo) {
    // Zero stays zero and exact powers stay as they are. The last row needs more than 32 bits.
    const std::pair<uint64_t, uint64_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {0x80000001ull, 0x100000000ull},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(Support_NextPowerOfTwo(n), expected) << n;
}

TEST(Support, GetFilePath) {
    struct Case {
        const char* path;
        bool keepSeparator;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b\\c.txt", false, "a/b"},           // the backslash after the slash is the last separator
        {"a/b\\c.txt", true, "a/b\\"},
        {"/games/data.win", false, "/games"},
        {"/games/data.win", true, "/games/"},
        {"data.win", true, ""},                 // no separator
        {"/data.win", false, ""},               // nothing before it
        {"/data.win", true, "/"},
        {"", true, ""},
        {"d\xC3\xA9j\xC3\xA0/vu.txt", false, "d\xC3\xA9j\xC3\xA0"},  // multi-byte text before it
    };
    for (const Case& c : cases) {
        // The result belongs to the caller and goes back through MemoryManager_Free, even when it
        // is an empty string.
        char* result = Support_GetFilePath(c.path, c.keepSeparator);
        EXPECT_EQ(std::string(result), c.expected) << c.path << " keep=" << c.keepSeparator;
        MemoryManager_Free(result);
    }
}

TEST(Support, FModPositive) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {-1, 360, 359}, {370, 360, 10}, {5, 0, 5}, {-5, -3, -5}, {0, 360, 0}, {360, 360, 0}, {-720, 360, 0},
        {2.5f, 2, 0.5f},
    };
    // A negative remainder is lifted by the divisor, so -1 mod 360 gives 359. With a divisor of
    // zero or below, the first argument comes back unchanged, as for 5 and 0 or -5 and -3.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Math_FModPositive(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

TEST(Support, CompareUInt32OrdersATableOfEightByteEntries) {
    // The comparison reads the key, so it has to stay the first member.
    struct Entry {
        uint32_t key;
        int32_t payload;
    };
    // Keys more than 2^31 apart are where a wrapped difference would point the search the wrong way.
    const Entry table[] = {{0, 10}, {5, 11}, {0x7FFFFFFF, 12}, {0x80000001u, 13}, {0xFFFFFFF0u, 14}};
    for (const Entry& wanted : table) {
        // The payload of 0 occurs in no table row, so a hit depends on the key alone. By
        // subtraction, 0 against 0xFFFFFFF0 would wrap to 16 and make the smaller key look larger.
        const Entry probe{wanted.key, 0};
        auto* found = static_cast<const Entry*>(
            std::bsearch(&probe, table, std::size(table), sizeof(Entry), Compare_UInt32));
        ASSERT_NE(found, nullptr) << wanted.key;
        EXPECT_EQ(found->payload, wanted.payload);
    }
    const Entry missing{6, 0};
    EXPECT_EQ(std::bsearch(&missing, table, std::size(table), sizeof(Entry), Compare_UInt32), nullptr);
}
