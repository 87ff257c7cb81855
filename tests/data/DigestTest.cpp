/*
 * Checks the MD5, SHA-1 and CRC-32 code against known results. Each message in kVectors goes
 * through both digests once per chunk size, so a block filled over several calls must give the
 * same digest as the whole message at once. A digest is reset, fed, finished and then printed as
 * hexadecimal, in that order. Further tests cover SHA-1 after it is finished and at its length
 * limit, and the edge cases of the CRC.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/containers/CRC32.h"
#include "data/encodings/MD5.h"
#include "data/encodings/SHA1.h"

namespace {

struct Vector {
    const char* name;
    std::string message;
    const char* md5;
    const char* sha1;
};

// Makes bytes that differ from their neighbours: 3, 10, 17 and so on, modulo 256. Pattern(55)
// leaves just enough room in a 64-byte block for the padding byte and the eight length bytes,
// while Pattern(56) needs a second block.
std::string Pattern(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 255);
    return s;
}

// The published vectors, and messages whose lengths sit on both sides of the padding boundaries.
const Vector kVectors[] = {
    {"empty", "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"56 bytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"million a", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
     "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"55 bytes", Pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b", "ddf57317ef34bfee3b6df83d359098930eb278bc"},
    {"pattern 56", Pattern(56), "46c9907fc908ee68b1e7b8e71286a518", "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
    {"63 bytes", Pattern(63), "a62f6d59e837867693f042f5b8f5a236", "c55856749bef509bdfe6bfebfc7bf4e793e82132"},
    {"64 bytes", Pattern(64), "7160b8fb5e9e4023d549c3971fbaeead", "bede92be29c3874e1b54ddc77988d606fc857a8e"},
    {"119 bytes", Pattern(119), "e84905d4214f4d1ca56c2cdcc152b143", "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
};

// Feeds the message in chunks of the given size (0: all at once), so that block carry-over is used.
template <typename Feed>
void FeedInChunks(const std::string& message, size_t chunk, Feed feed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    // One more than the size makes the loop run once with the whole message. For an empty message
    // the loop does not run, so feed is never called and the digest is that of no input.
    if (chunk == 0) chunk = message.size() + 1;
    for (size_t at = 0; at < message.size(); at += chunk) feed(bytes + at, std::min(chunk, message.size() - at));
}

// Both digests work on 64-byte blocks: 64 fills one exactly, 65 runs one byte over, and 1 and 13
// leave partly filled blocks between calls.
const size_t kChunkSizes[] = {0, 1, 13, 64, 65};

TEST(Digest, MD5MatchesVectorsWhateverTheChunks) {
    for (const Vector& v : kVectors) {
        for (size_t chunk : kChunkSizes) {
            MD5Context md5;
            md5.Init();
            FeedInChunks(v.message, chunk, [&](const uint8_t* p, size_t n) { md5.Update(p, n); });
            md5.Final();
            // 32 digits and the terminator; SHA-1 below needs 40 and one.
            char text[33];
            md5.HexDigest(text);
            EXPECT_STREQ(text, v.md5) << v.name << ", chunks of " << chunk;
        }
    }
}

TEST(Digest, SHA1MatchesVectorsWhateverTheChunks) {
    for (const Vector& v : kVectors) {
        for (size_t chunk : kChunkSizes) {
            SHA1Context sha;
            sha.Reset();
            FeedInChunks(v.message, chunk, [&](const uint8_t* p, size_t n) { EXPECT_TRUE(sha.Input(p, n)); });
            ASSERT_TRUE(sha.Result());
            char text[41];
            sha.HexDigest(text);
            EXPECT_STREQ(text, v.sha1) << v.name << ", chunks of " << chunk;
        }
    }
}

TEST(Digest, SHA1ResultIsFinalAndLateInputCorrupts) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    SHA1Context sha;
    sha.Reset();
    sha.Input(abc, 3);
    ASSERT_TRUE(sha.Result());
    ASSERT_TRUE(sha.Result());  // a second call must not pad again
    char text[41];
    sha.HexDigest(text);
    EXPECT_STREQ(text, "a9993e364706816aba3e25717850c26c9cd0d89d");

    EXPECT_TRUE(sha.Input(abc, 0));  // nothing given, nothing refused
    EXPECT_FALSE(sha.Input(abc, 3));
    // The refusal is kept in the context, so Result now fails although it succeeded before.
    EXPECT_TRUE(sha.corrupted);
    EXPECT_FALSE(sha.Result());
}

TEST(Digest, SHA1RefusesInputBeyondTheLengthCounter) {
    const uint8_t byte = 0;
    SHA1Context sha;
    sha.Reset();
    // The two halves count bits and stand at 2^64 - 8, so one more byte would wrap the counter to
    // 0.
    sha.lengthLow = 0xFFFFFFF8u;
    sha.lengthHigh = 0xFFFFFFFFu;
    EXPECT_FALSE(sha.Input(&byte, 1));
    EXPECT_FALSE(sha.Result());
}

TEST(Digest, CRC32IsTheUninvertedVariant) {
    CRC32_InitTable();
    CRC32_InitTable();  // a second build must leave the table as it was
    std::vector<uint8_t> bytes(1024);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const std::string million(1000000, 'a');
    // The usual CRC-32 inverts the register at the end and gives 891568578 for "abc"; here it
    // stays as it is, 4294967295 - 891568578 = 3403398717. With no bytes the starting value
    // 0xFFFFFFFF comes back.
    const struct {
        const char* name;
        const void* data;
        int64_t length;
        uint32_t crc;
    } cases[] = {
        {"abc", "abc", 3, 3403398717u},
        {"no bytes", "abc", 0, 0xFFFFFFFFu},
        {"negative length", "abc", -5, 0xFFFFFFFFu},
        {"every byte value", bytes.data(), 1024, 1223996377u},
        {"million a", million.data(), 1000000, 601505859u},
    };
    for (const auto& c : cases) EXPECT_EQ(CRC32_Calculate(c.data, c.length), c.crc) << c.name;

    EXPECT_EQ(CRC32_CalculateString("abc"), 3403398717u);
    EXPECT_EQ(CRC32_CalculateString(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_CalculateString(nullptr), 0xFFFFFFFFu);
}

}  // namespace
