/*
 * Runs the operations that move or read many bytes of a buffer at once: copy, fill, digest,
 * base64, compression, file and surface transfer. The buffers are C++ objects made in the test
 * rather than handles; Put loads them and Contents reads them back. Two lengths matter throughout:
 * size is the memory the buffer has, usedSize how much of it counts as written, and saving,
 * compressing and encoding stop at the second. The type decides what happens at the end of a
 * buffer: a fixed one clips, a wrapping one goes on at its start and a grow one gets larger.
 */
#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferGraphics.h"
#include "data/buffers/Buffer_Fast.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/memory/MemoryManager.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes the whole size, so bytes beyond the used ones are compared as well.
std::vector<uint8_t> Contents(const IBuffer& b) { return std::vector<uint8_t>(b.data, b.data + b.size); }

// Copies straight into the memory without a check or growth, so the bytes must fit the buffer's
// size. CoverUsed then counts them as used; without it, Compress and Save would find nothing to
// take. The position is not touched.
void Put(IBuffer& b, const std::vector<uint8_t>& bytes) {
    std::memcpy(b.data, bytes.data(), bytes.size());
    b.CoverUsed(int64_t(bytes.size()));
}

// A value that is not a string gives "", so a digest of the wrong kind fails the comparison
// instead of being read as a text.
std::string Text(const RValue& value) {
    return Value_Kind(&value) == VALUE_STRING && value.str->text ? value.str->text : "";
}

// Frees a string result when the test leaves its scope, also after a failed ASSERT. The value
// starts as a real, so operations write into an initialised one.
struct OwnedValue {
    RValue v;
    OwnedValue() { Value_InitReal(&v, 0); }
    explicit OwnedValue(double number) { Value_InitReal(&v, number); }
    ~OwnedValue() { Value_Free(&v); }
};

TEST(BufferCopy, PoursBytesByTheRulesOfEachSide) {
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        int destinationType, destinationSize;
        int sourceOffset, count, destinationOffset;
        bool sourceWrap;
        int expectedEnd;
        std::vector<uint8_t> expected;  // the destination afterwards
        int expectedUsed;
    };
    // In the first row three bytes start at index 3 of a 4-byte ring: 1 lands at 3, then 2 and 3
    // at 0 and 1. The end is 2, and all 4 bytes count as used because the write crossed the end. A
    // source offset of 9 is clamped to the last byte, the 5, while a wrapping source reads -1 as
    // index 4 and goes on with 1 and 2. The grow row needs 4 + 3 = 7 bytes.
    const Case cases[] = {
        {"a wrapping destination continues at its start", buffer_wrap, 4, 0, 3, 3, false, 2, {2, 3, 0, 1}, 4},
        {"a wrapping destination takes a negative offset from its end", buffer_wrap, 4, 0, 1, -1, false, 0,
         {0, 0, 0, 1}, 4},
        {"a fixed destination clips at its end", buffer_fixed, 4, 0, 5, 2, false, 4, {0, 0, 1, 2}, 4},
        {"a negative destination offset counts as 0", buffer_fixed, 4, 0, 2, -3, false, 2, {1, 2, 0, 0}, 2},
        {"a negative count takes the whole source", buffer_fixed, 6, 0, -1, 0, false, 5, {1, 2, 3, 4, 5, 0}, 5},
        {"the source offset is clamped into the source", buffer_fixed, 3, 9, 3, 0, false, 1, {5, 0, 0}, 1},
        {"a wrapping source continues at its start", buffer_fixed, 4, -1, 3, 0, true, 3, {5, 1, 2, 0}, 3},
        {"a wrapping source may pass its end more than once", buffer_fixed, 12, 3, 12, 0, true, 12,
         {4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 12},
        {"a grow buffer grows to exactly what it needs", buffer_grow, 2, 1, 3, 4, false, 7, {0, 0, 0, 0, 2, 3, 4}, 7},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.destinationSize, c.destinationType, 1);
        // Growth is allowed in every row, so the fixed and wrapping rows also show that this flag
        // alone does not enlarge them.
        EXPECT_EQ(Buffer_CopyMemory(&b, source.data(), 5, c.sourceOffset, c.count, c.destinationOffset, true,
                                    c.destinationType == buffer_wrap, c.sourceWrap),
                  c.expectedEnd)
            << c.what;
        EXPECT_EQ(Contents(b), c.expected) << c.what;
        EXPECT_EQ(b.usedSize, c.expectedUsed) << c.what;
    }
}

TEST(BufferCopy, RefusesWhatLandsNowhere) {
    const uint8_t source[] = {1, 2, 3};
    Buffer_Standard fixed(4, buffer_fixed, 1);
    Buffer_Standard empty(0, buffer_wrap, 1);
    EXPECT_EQ(Buffer_CopyMemory(&fixed, source, 3, 0, 3, 4, false, false, false), -1) << "offset at the end";
    EXPECT_EQ(Buffer_CopyMemory(&fixed, source, 0, 0, 3, 0, false, false, false), -1) << "empty source";
    EXPECT_EQ(Buffer_CopyMemory(&fixed, nullptr, 3, 0, 3, 0, false, false, false), -1) << "no source";
    EXPECT_EQ(Buffer_CopyMemory(&empty, source, 3, 0, 3, 0, false, true, false), -1) << "a wrap buffer of size 0";
    // The refused copies must not have counted bytes as used either.
    EXPECT_EQ(fixed.usedSize, 0);

    // Growth is worked out in 64 bits: a copy that would pass the largest buffer is refused
    // rather than wrapping into a small size.
    Buffer_Standard grow(0, buffer_grow, 1);
    // The copy would end at 2147483646 + 3, two past the largest int.
    EXPECT_EQ(Buffer_CopyMemory(&grow, source, 3, 0, 3, INT_MAX - 1, true, false, false), -1);
    EXPECT_EQ(grow.size, 0);
}

TEST(BufferCopy, MemoryToMemoryFollowsTheSameRulesWithoutGrowth) {
    const uint8_t source[] = {1, 2, 3};
    uint8_t destination[4] = {};
    // The same wrap as in the first row of the table above: one byte at index 3, two at the start,
    // end 2.
    EXPECT_EQ(Buffer_CopyMemoryToMemory(destination, 4, source, 3, 0, 3, 3, true, false), 2);
    EXPECT_EQ(std::vector<uint8_t>(destination, destination + 4), (std::vector<uint8_t>{2, 3, 0, 1}));
    EXPECT_EQ(Buffer_CopyMemoryToMemory(destination, 4, source, 3, 0, 3, 4, false, false), -1);
    // Even with wrapping there is no index to land on in a destination of size 0.
    EXPECT_EQ(Buffer_CopyMemoryToMemory(destination, 0, source, 3, 0, 3, 0, true, false), -1);
}

TEST(BufferCopy, CopyToTakesTheWholeSizeForANegativeCountAndNothingForZero) {
    Buffer_Standard source(4, buffer_fixed, 1);
    // Two of the four bytes are used. Offset 3 is therefore inside the size but past the used
    // bytes, and that is enough for the copy below to do nothing.
    Put(source, {9, 8});
    Buffer_Standard destination(0, buffer_grow, 1);
    source.CopyTo(0, 0, &destination, 0);
    EXPECT_EQ(destination.size, 0);
    source.CopyTo(3, 1, &destination, 0);
    EXPECT_EQ(destination.size, 0) << "a source offset past the used bytes copies nothing";
    // A negative count goes by the size: all 4 bytes are copied, the two unused zeros included.
    source.CopyTo(0, -1, &destination, 0);
    EXPECT_EQ(Contents(destination), (std::vector<uint8_t>{9, 8, 0, 0})) << "beyond the used size, up to the size";
}

TEST(BufferFill, StoresValuesAtTheirPositionsAndClearsTheGaps) {
    struct Case {
        const char* what;
        int type, size, alignment;
        int offset, length, dataType;
        double value;
        int stride;
        bool zeroGaps;
        std::vector<uint8_t> expected;
        int expectedUsed;
    };
    // Values sit at multiples of the alignment: u16 with alignment 4 lands at 0, 4 and 8. Offset 2
    // with alignment 4 clears bytes 2 and 3 and stores its first value at 4. A stride of 3 keeps
    // the low three bytes 1, 2, 3 of each u32, at 0 and 3; the last byte has no room for another
    // and is cleared. In the wrap row four bytes from index 4 cover 4, 5, 0 and 1.
    const Case cases[] = {
        {"u32 with alignment 1: a gap where no whole value fits", buffer_fixed, 10, 1, 0, -1, buffer_u32, 0x01010101,
         -1, true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, 10},
        {"u32 with alignment 4", buffer_fixed, 10, 4, 0, -1, buffer_u32, 0x01010101, -1, true,
         {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, 10},
        {"u16 with alignment 4: zero bytes between", buffer_fixed, 10, 4, 0, -1, buffer_u16, 0x0101, -1, true,
         {1, 1, 0, 0, 1, 1, 0, 0, 1, 1}, 10},
        {"an offset off the grid starts with a gap", buffer_fixed, 8, 4, 2, -1, buffer_u8, 7, -1, true,
         {0xEE, 0xEE, 0, 0, 7, 0, 0, 0}, 8},
        {"gaps kept without the zero flag, still counted as used", buffer_fixed, 8, 4, 0, 6, buffer_u8, 7, -1, false,
         {7, 0xEE, 0xEE, 0xEE, 7, 0xEE, 0xEE, 0xEE}, 6},
        {"a stride puts one value every stride bytes and cuts longer ones", buffer_fixed, 7, 1, 0, -1, buffer_u32,
         0x04030201, 3, true, {1, 2, 3, 1, 2, 3, 0}, 7},
        {"a wrap buffer fills across its end", buffer_wrap, 6, 2, 4, 4, buffer_u16, 0x0909, -1, true,
         {9, 9, 0xEE, 0xEE, 9, 9}, 6},
        {"an offset past a fixed buffer does nothing", buffer_fixed, 4, 1, 4, -1, buffer_u8, 1, -1, true,
         {0xEE, 0xEE, 0xEE, 0xEE}, 0},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.type, c.alignment);
        // The marker tells bytes that Fill left alone from gaps it cleared. Writing it directly
        // leaves usedSize at 0, which the last row expects to find unchanged.
        std::memset(b.data, 0xEE, size_t(c.size));
        OwnedValue value(c.value);
        b.Fill(c.offset, c.length, c.dataType, &value.v, c.stride, c.zeroGaps);
        EXPECT_EQ(Contents(b), c.expected) << c.what;
        EXPECT_EQ(b.usedSize, c.expectedUsed) << c.what;
        // Fill works from its offset argument and must leave the position where it was.
        EXPECT_EQ(b.position, 0) << c.what;
    }
}

TEST(BufferDigests, CoverTheWholeSizeAndWrapWhenAsked) {
    Buffer_Standard abc(3, buffer_fixed, 1);
    Put(abc, {'a', 'b', 'c'});
    OwnedValue result;
    abc.CRC32(&result.v, 0, -1);
    // The usual CRC-32 of abc is 891568578. This value is 4294967295 minus that, as the final
    // inversion is left out; for the same reason an empty buffer gives 4294967295 further down and
    // not 0.
    EXPECT_EQ(result.v.real, 3403398717.0);
    abc.MD5(&result.v, 0, -1);
    EXPECT_EQ(Text(result.v), "900150983cd24fb0d6963f7d28e17f72");
    abc.SHA1(&result.v, 0, -1);
    EXPECT_EQ(Text(result.v), "a9993e364706816aba3e25717850c26c9cd0d89d");
    abc.MD5(&result.v, 1, 100);
    EXPECT_EQ(Text(result.v), "5360af35bde9ebd8f01f492dc059593c") << "clipped to bc";

    Buffer_Standard ring(2, buffer_wrap, 1);
    Put(ring, {'a', 'b'});
    // From index 1 the ring gives b, then a, b, a: four bytes out of a buffer of two.
    ring.MD5(&result.v, 1, 4);
    EXPECT_EQ(Text(result.v), "21661093e56e24cd60b10092005c4ac7") << "wraps twice: baba";
    // Offset -1 is index 1, so these are the same four bytes. The running checksum has to carry
    // over each wrap to match the one taken over baba in one go.
    ring.CRC32(&result.v, -1, 4);
    Buffer_Standard baba(4, buffer_fixed, 1);
    Put(baba, {'b', 'a', 'b', 'a'});
    OwnedValue whole;
    baba.CRC32(&whole.v, 0, -1);
    EXPECT_EQ(result.v.real, whole.v.real) << "a checksum in pieces equals the one in one piece";

    Buffer_Standard empty(0, buffer_fixed, 1);
    empty.CRC32(&result.v, 0, -1);
    EXPECT_EQ(result.v.real, 4294967295.0);
    // The 5 makes it visible that MD5 leaves the value alone. SHA1 and CRC32 do write a result for
    // an empty buffer.
    Value_SetReal(&result.v, 5);
    empty.MD5(&result.v, 0, -1);
    EXPECT_EQ(result.v.real, 5) << "MD5 of an empty buffer leaves the result";
    empty.SHA1(&result.v, 0, -1);
    EXPECT_EQ(Text(result.v), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(BufferBase64, EncodesTheUsedRangeAndDecodesIntoTheBuffer) {
    Buffer_Standard b(8, buffer_fixed, 1);
    Put(b, {'h', 'e', 'l', 'l', 'o'});
    OwnedValue result;
    // Encoding all 8 bytes would give 12 characters; the 5 used ones give 8.
    b.Base64Encode(&result.v, 0, -1);
    EXPECT_EQ(Text(result.v), "aGVsbG8=") << "only the used bytes";

    Buffer_Standard grow(0, buffer_grow, 1);
    // The missing padding is accepted. The buffer grows from 0 to 2 + 5 = 7 bytes, and the two
    // before the offset are zero.
    EXPECT_TRUE(grow.Base64Decode("aGVsbG8", 2, -1));
    EXPECT_EQ(Contents(grow), (std::vector<uint8_t>{0, 0, 'h', 'e', 'l', 'l', 'o'}));
    Buffer_Standard ring(4, buffer_wrap, 1);
    // h and e land at 2 and 3, the two l at 0 and 1, and o at 2 again, where it replaces the h.
    EXPECT_TRUE(ring.Base64Decode("aGVsbG8=", 2, -1));
    EXPECT_EQ(Contents(ring), (std::vector<uint8_t>{'l', 'l', 'o', 'e'}));
    EXPECT_FALSE(grow.Base64Decode("", 0, -1));
}

TEST(BufferCompression, RoundTripsAPlainZlibStream) {
    const std::string text = std::string(5000, 'x') + "the end";
    Buffer_Standard b(int(text.size()), buffer_fixed, 1);
    Put(b, std::vector<uint8_t>(text.begin(), text.end()));
    int compressedSize = 0;
    uint8_t* compressed = b.Compress(0, -1, &compressedSize);
    ASSERT_NE(compressed, nullptr);
    EXPECT_LT(compressedSize, 100);
    EXPECT_EQ(compressed[0], 0x78) << "a zlib header and nothing of our own";

    Buffer_Standard packed(compressed, compressedSize, buffer_fixed, 1, true);
    // Set by hand so that the whole block counts as used input; Decompress answers null for a
    // buffer without used bytes.
    packed.usedSize = compressedSize;
    int size = 0;
    uint8_t* inflated = packed.Decompress(&size);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), size_t(size)), text);
    // The inflated block belongs to the caller and goes back through MemoryManager_Free.
    MemoryManager_Free(inflated);

    // Has 16 bytes of memory but none used, which both directions treat as nothing to work on.
    Buffer_Standard empty(16, buffer_fixed, 1);
    EXPECT_EQ(empty.Compress(0, -1, &size), nullptr) << "no used bytes";
    EXPECT_EQ(empty.Decompress(&size), nullptr);
}

TEST(BufferCompression, InflatesFarPastItsFirstOutputBlock) {
    // 16 MB that compresses about a thousandfold, with marks on either side of the places where
    // the output block fills, so that bytes lost or moved while it grows show.
    const int size = 16 << 20;
    std::vector<uint8_t> bytes(size_t(size), 0);
    // at % 251 + 1 lies between 1 and 251, so a mark never looks like the zeros around it.
    // Neighbours differ, 160 at 8191 and 161 at 8192, so bytes shifted by one show.
    for (int at : {0, 8191, 8192, 1 << 16, (1 << 20) - 1, 1 << 20, 5 << 20, size - 1}) bytes[size_t(at)] = uint8_t(at % 251 + 1);
    Buffer_Standard b(size, buffer_fixed, 1);
    Put(b, bytes);
    int compressedSize = 0;
    uint8_t* compressed = b.Compress(0, -1, &compressedSize);
    ASSERT_NE(compressed, nullptr);
    ASSERT_LT(compressedSize, size / 500);

    Buffer_Standard packed(compressed, compressedSize, buffer_fixed, 1, true);
    packed.usedSize = compressedSize;
    int inflatedSize = 0;
    uint8_t* inflated = packed.Decompress(&inflatedSize);
    ASSERT_NE(inflated, nullptr);
    ASSERT_EQ(inflatedSize, size);
    EXPECT_EQ(std::memcmp(inflated, bytes.data(), bytes.size()), 0);
    MemoryManager_Free(inflated);
}

// A zlib stream of `size` zero bytes, made piece by piece so that no block of that size exists.
std::vector<uint8_t> DeflatedZeros(int size) {
    // Shrinking about a thousandfold, 32 MB needs some 33 KB; the output here has 68132 bytes,
    // about twice that.
    std::vector<uint8_t> zeros(1 << 16, 0), out(size_t(size / 500 + 1024));
    z_stream z = {};
    deflateInit(&z, Z_BEST_COMPRESSION);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // The same block of zeros is fed each time, and deflate moves next_in forward, so it is set
    // back for every piece. Z_FINISH ends the stream and goes with the last piece only; 32 MB
    // makes 512 pieces of 64 KB.
    for (int left = size; left > 0; left -= int(zeros.size())) {
        z.next_in = zeros.data();
        z.avail_in = uInt(std::min<int>(left, int(zeros.size())));
        deflate(&z, left <= int(zeros.size()) ? Z_FINISH : Z_NO_FLUSH);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(BufferCompression, InflatingTakesNoMoreMemoryThanItsOutput) {
    // Zeros compress about a thousandfold: growing the output block as it fills would hold the
    // old and the new block at once, half again the output or more.
    const int size = 32 << 20;
    const std::vector<uint8_t> stream = DeflatedZeros(size);
    Buffer_Standard packed(int(stream.size()), buffer_fixed, 1);
    Put(packed, stream);
    // Taken once the input buffer exists, so that the difference comes from inflating alone.
    const int64_t before = MemoryManager_GetCounters().heapBytes;
    // The peak is the process's: a larger block made by an earlier test in the same process hides
    // this one's, and only a process of its own measures it.
    if (MemoryManager_GetCounters().peakBytes >= before + size) GTEST_SKIP() << "an earlier test's peak hides this one";
    int inflatedSize = 0;
    uint8_t* inflated = packed.Decompress(&inflatedSize);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(inflatedSize, size);
    // The output plus 1 MB for everything else. Growing from a 16 MB block to a 32 MB one would
    // hold 48 MB at once and fail here.
    EXPECT_LE(MemoryManager_GetCounters().peakBytes, before + size + (1 << 20));
    MemoryManager_Free(inflated);
}

TEST_F(Sandbox, DecompressOfBytesThatAreNoZlibStreamLogsTheInflateError) {
    Buffer_Standard b(4, buffer_fixed, 1);
    // The first two bytes do not form a valid zlib header, so inflate stops before any data.
    Put(b, {1, 2, 3, 4});
    int size = 0;
    EXPECT_EQ(b.Decompress(&size), nullptr);
    EXPECT_EQ(console.text, "inflate failed with error:-3 incorrect header check\n");

    // A stream cut short ends without its end mark: a failure, not a short result.
    Buffer_Standard whole(64, buffer_fixed, 1);
    Put(whole, std::vector<uint8_t>(64, 'a'));
    int length = 0;
    uint8_t* compressed = whole.Compress(0, -1, &length);
    ASSERT_NE(compressed, nullptr);
    // A zlib stream ends with a 4-byte checksum, and the cut falls inside it. All 64 letters could
    // come out, yet the end is never reached, so the answer must still be null.
    Buffer_Standard cut(compressed, length - 3, buffer_fixed, 1, true);
    cut.usedSize = cut.size;
    // Clears the first message, so that the check below sees only the one from the cut stream.
    console.text.clear();
    EXPECT_EQ(cut.Decompress(&size), nullptr);
    // Only the beginning is compared; what follows the error number is left open.
    EXPECT_EQ(console.text.rfind("inflate failed with error:-5", 0), 0u) << console.text;
}

TEST_F(Sandbox, SaveWritesTheUsedRangeIntoTheSaveArea) {
    Buffer_Standard b(8, buffer_fixed, 1);
    Put(b, {'a', 'b', 'c', 'd'});
    // The folder slots does not exist yet, so the save has to make it. Offset 1 and size 2 pick
    // "bc" out of "abcd".
    ASSERT_TRUE(b.Save("slots/one.bin", 1, 2));
    EXPECT_EQ(ReadText(fs::path(save) / "slots/one.bin"), "bc");
    ASSERT_TRUE(b.Save("two.bin", 2, -1));
    EXPECT_EQ(ReadText(fs::path(save) / "two.bin"), "cd") << "up to the used size, not the size";
    Buffer_Standard empty(8, buffer_fixed, 1);
    // Saving nothing succeeds and leaves an empty file behind.
    ASSERT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_TRUE(fs::exists(fs::path(save) / "empty.bin"));
    EXPECT_EQ(fs::file_size(fs::path(save) / "empty.bin"), 0u);
    EXPECT_FALSE(fs::exists(game / "two.bin"));
}

TEST_F(Sandbox, LoadReadsTheSaveAreaFirstAndPoursByBufferType) {
    // Only the game's folder has the file at first, so the load falls through to it. Once the save
    // area gets a file of the same name, that one wins.
    WriteText(game / "data.bin", "GAME");
    Buffer_Standard grow(0, buffer_grow, 1);
    ASSERT_TRUE(grow.Load("data.bin", 0, -1, 0));
    EXPECT_EQ(Contents(grow), (std::vector<uint8_t>{'G', 'A', 'M', 'E'}));

    fs::create_directories(save);
    WriteText(fs::path(save) / "data.bin", "saved");
    struct Case {
        const char* what;
        int type, size, sourceOffset, count, destinationOffset;
        std::vector<uint8_t> expected;
    };
    // In the wrap row s lands at index 2, then a and v at 0 and 1. Source offset 99 is clamped to
    // the last byte, the d. A load that stores nothing into a fixed buffer of size 0 still
    // succeeds, because the file was read.
    const Case cases[] = {
        {"the save area's copy, grown to fit", buffer_grow, 0, 0, -1, 0, {'s', 'a', 'v', 'e', 'd'}},
        {"a part of the file at an offset", buffer_grow, 0, 1, 2, 3, {0, 0, 0, 'a', 'v'}},
        {"a fixed buffer clips", buffer_fixed, 3, 0, -1, 1, {0, 's', 'a'}},
        {"a wrap buffer wraps from its offset", buffer_wrap, 3, 0, 3, 2, {'a', 'v', 's'}},
        {"the source offset is clamped into the file", buffer_grow, 0, 99, -1, 0, {'d'}},
        {"a fixed buffer of size 0 stores nothing", buffer_fixed, 0, 0, -1, 0, {}},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.type, 1);
        EXPECT_TRUE(b.Load("data.bin", c.sourceOffset, c.count, c.destinationOffset)) << c.what;
        EXPECT_EQ(Contents(b), c.expected) << c.what;
        // A load places its bytes by the destination offset and does not move the position.
        EXPECT_EQ(b.position, 0) << c.what;
    }

    WriteText(fs::path(save) / "empty.bin", "");
    EXPECT_TRUE(grow.Load("empty.bin", 0, -1, 0)) << "an empty file loads as nothing";
    EXPECT_FALSE(grow.Load("missing.bin", 0, -1, 0));
    // A web address fails like a missing file.
    EXPECT_FALSE(grow.Load("https://example.com/data.bin", 0, -1, 0));
}

// Stands in for the graphics layer: surface 5 is 2 x 3 pixels of 2 bytes.
struct FakeSurface {
    // Static because the functions below capture nothing and have to reach the test's data some
    // other way.
    static inline std::vector<uint8_t> pixels;
    static inline std::vector<uint8_t> written;
    static BufferGraphicsServices Services() {
        BufferGraphicsServices services = {};
        services.surfaceExists = [](int32_t surface) { return surface == 5; };
        services.surfaceShape = [](int32_t, SurfacePixelShape* shape) {
            *shape = {2, 3, 2};
            return true;
        };
        services.readSurface = [](int32_t, std::vector<uint8_t>* out) {
            *out = pixels;
            return true;
        };
        // Copies 2 * 3 * 2 = 12 bytes, the full surface, so the caller must hand over at least
        // that many.
        services.writeSurface = [](int32_t, const uint8_t* bytes) { written.assign(bytes, bytes + 12); };
        return services;
    }
};

TEST(BufferSurfaces, RowsGoInAtThePositionAndComeOutFromTheOffset) {
    // The services are global. They are put back on the last line, which is always reached because
    // the checks between are EXPECTs and do not leave the test.
    const BufferGraphicsServices previous = g_BufferGraphics;
    g_BufferGraphics = FakeSurface::Services();
    FakeSurface::pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    Buffer_Standard grow(0, buffer_grow, 1);
    // Starting at 2, three rows of 4 bytes end at 14.
    grow.Seek(buffer_seek_start, 2);
    grow.GetSurface(5);
    EXPECT_EQ(grow.position, 14);
    EXPECT_EQ(std::vector<uint8_t>(grow.data + 2, grow.data + 14), FakeSurface::pixels);
    Buffer_Standard fixed(10, buffer_fixed, 1);
    // Two rows fill 8 of the 10 bytes. The third would need 12 and is refused as a whole, not cut
    // to the last 2 bytes.
    fixed.GetSurface(5);
    EXPECT_EQ(fixed.position, 8) << "rows that no longer fit are refused";
    grow.GetSurface(6);
    EXPECT_EQ(grow.position, 14) << "no such surface";

    FakeSurface::written.clear();
    // A surface is written completely or not at all: no rows go out even though two would fit.
    fixed.SetSurface(5, 0);
    EXPECT_TRUE(FakeSurface::written.empty()) << "10 bytes cannot fill 12";
    // From offset 2 exactly 14 - 2 = 12 bytes remain, just enough.
    grow.SetSurface(5, 2);
    EXPECT_EQ(FakeSurface::written, FakeSurface::pixels);
    g_BufferGraphics = previous;
}

}  // namespace
