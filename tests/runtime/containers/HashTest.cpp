/*
 * Compares the 32-bit text hash with known MurmurHash3 results and the integer hashes with values
 * worked out by hand.
 */
#include "runtime/containers/Hash.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Hash, MurmurHash3KnownVectors) {
    struct Case {
        const char* text;
        uint32_t seed;
        uint32_t expected;
    };
    // Lengths 0 to 5 and a long text reach every tail length and several whole blocks.
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"a", 0x9747B28C, 0x7FA09EA6},
        {"aa", 0x9747B28C, 0x5D211726},
        {"aaa", 0x9747B28C, 0x283E0130},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abcd", 0x9747B28C, 0xF0478627},
        {"hello", 0, 0x248BFA47},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Support_MurmurHash3(c.text, std::strlen(c.text), c.seed), c.expected) << '"' << c.text << '"';
    }
    // The plain text hash equals MurmurHash3 with seed 0.
    EXPECT_EQ(Hash_CString("hello"), 0x248BFA47u);
}

TEST(Hash, UnalignedBlocksHashLikeAligned) {
    alignas(8) char buffer[64] = {};
    const char* text = "unaligned block reads";
    // One byte past an aligned address, the 21 characters are read as five unaligned 4-byte blocks
    // and a one-byte tail.
    std::strcpy(buffer + 1, text);
    EXPECT_EQ(Support_MurmurHash3(buffer + 1, std::strlen(text), 7), Support_MurmurHash3(text, std::strlen(text), 7));
}

TEST(Hash, IntegerHashes) {
    EXPECT_EQ(Hash_Int(0), 1u);
    // The results fit key * 0x9E3779B1 + 1 in 32 bits, so key 1 gives 0x9E3779B2. The 64-bit
    // variant below fits the multiplier 0x9E3779B9 instead.
    EXPECT_EQ(Hash_Int(1), 0x9E3779B2u);
    EXPECT_EQ(Hash_Int(-1), 0x61C88650u);  // wraps in 32 bits instead of overflowing
    EXPECT_EQ(Hash_Int64(0), 1u);
    EXPECT_EQ(Hash_Int64(1), 0x9E3779B9u + 1u);
}
