/*
 * Drives standard and fast buffers directly, without the handle table, and checks stored bytes,
 * position, used size and return codes. Reads and writes share one position, so a test that reads
 * back what it wrote seeks to the start first or peeks. Fixed, growing and wrapping buffers take
 * the same calls and differ in what happens at the end: refusal, growth or carrying on at the
 * start. Val carries values in and out and frees them.
 */
#include "data/buffers/Buffer_Fast.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/values/VMString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A value that releases itself.
struct Val {
    RValue v;
    Val() { Value_InitReal(&v, 0); }
    Val(double number) { Value_InitReal(&v, number); }
    Val(const char* text) { Value_InitString(&v, text); }
    ~Val() { Value_Free(&v); }
    // Two copies would both free the same string, so copying is off and Value_Assign is used where
    // a second value is needed.
    Val(const Val&) = delete;
    // Lets a Val be passed as &value wherever an RValue pointer is expected.
    RValue* operator&() { return &v; }
    uint32_t kind() const { return Value_Kind(&v); }
    double number() const {
        // Any kind other than the two integer ones is taken as real, so this is meant for numeric
        // values and not for strings.
        uint32_t k = kind();
        return k == VALUE_INT32 ? v.v32 : k == VALUE_INT64 ? double(v.v64) : v.real;
    }
    std::string text() const { return v.str && v.str->text ? v.str->text : ""; }
};

// The range is not checked against the buffer size, so callers must keep from + count within it.
std::vector<uint8_t> Bytes(const IBuffer& b, int from, int count) {
    return std::vector<uint8_t>(b.data + from, b.data + from + count);
}

TEST(Buffer, EachTypeWritesItsBytesAndReadsBack) {
    struct Case {
        const char* what;
        int type;
        Val value;
        std::vector<uint8_t> bytes;
        uint32_t kind;  // of the value read back
        double number;  // read back, for numeric kinds
    };
    const Case cases[] = {
        {"u8 keeps the low byte", buffer_u8, 300, {0x2C}, VALUE_INT32, 44},
        {"s8 sign-extends", buffer_s8, -1, {0xFF}, VALUE_INT32, -1},
        {"u16", buffer_u16, 65535, {0xFF, 0xFF}, VALUE_INT32, 65535},
        {"s16", buffer_s16, -2, {0xFE, 0xFF}, VALUE_INT32, -2},
        {"u32 reads as int64", buffer_u32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
        {"s32 of the same bytes", buffer_s32, -1, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -1},
        {"f16", buffer_f16, 1.0, {0x00, 0x3C}, VALUE_REAL, 1.0},
        {"f32", buffer_f32, 0.5, {0x00, 0x00, 0x00, 0x3F}, VALUE_REAL, 0.5},
        {"f64", buffer_f64, 2.0, {0, 0, 0, 0, 0, 0, 0, 0x40}, VALUE_REAL, 2.0},
        {"bool true reads as int32 1", buffer_bool, 1.0, {0x01}, VALUE_INT32, 1},
        {"u64 of a negative number", buffer_u64, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, -1},
        {"u64 of a huge number saturates", buffer_u64, 1e30,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, VALUE_INT64, 9223372036854775807.0},
        {"string with its terminator", buffer_string, "hi", {'h', 'i', 0}, VALUE_STRING, 0},
        {"text without terminator", buffer_text, "hi", {'h', 'i'}, VALUE_STRING, 0},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(16, buffer_fixed, 1);
        Val value;
        // The case is const and operator& is not, so the address of the inner value is taken
        // directly.
        Value_Assign(&value, &c.value.v);
        ASSERT_EQ(b.Write(c.type, &value), 0) << c.what;
        EXPECT_EQ(Bytes(b, 0, int(c.bytes.size())), c.bytes) << c.what;
        EXPECT_EQ(b.position, int(c.bytes.size())) << c.what;
        EXPECT_EQ(b.usedSize, int(c.bytes.size())) << c.what;
        b.Seek(buffer_seek_start, 0);
        Val read;
        ASSERT_EQ(b.Read(c.type, &read), 0) << c.what;
        EXPECT_EQ(read.kind(), c.kind) << c.what;
        if (c.kind == VALUE_STRING) {
            EXPECT_EQ(read.text(), "hi") << c.what;
        } else {
            // For the saturated u64 both sides become 2^63 as doubles, so they compare equal
            // although the largest int64 has no exact double.
            EXPECT_EQ(read.number(), c.number) << c.what;
        }
    }
}

TEST(Buffer, AlignedWriteSkipsToTheNextBoundary) {
    Buffer_Standard b(16, buffer_fixed, 4);
    // The fill pattern shows that skipped bytes stay untouched: position 1 moves up to 4, the
    // value takes bytes 4 to 7 with the low byte first, and the position ends at 8.
    std::memset(b.data, 0xAA, 16);
    b.Seek(buffer_seek_start, 1);
    Val value(0x01020304);
    ASSERT_EQ(b.Write(buffer_u32, &value), 0);
    EXPECT_EQ(Bytes(b, 1, 7), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(b.position, 8);
}

TEST(Buffer, AlignmentRoundsUpToAPowerOfTwo) {
    const int cases[][2] = {{0, 1}, {1, 1}, {3, 4}, {5, 8}, {1000, 1024}, {5000, 1024}};
    for (auto [given, rounded] : cases) {
        Buffer_Standard b(8, buffer_fixed, given);
        EXPECT_EQ(b.alignment, rounded) << given;
        // The memory itself must start on the boundary, not just the recorded number: for a given
        // 5 the address must divide by 8.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % rounded, 0u) << given;
    }
}

TEST(Buffer, GrowBuffersDoubleToFit) {
    struct Case { int size; int seek; int type; int expected; };
    // The size doubles until the value fits: a u32 at 2 needs 6 bytes, so 3 becomes 6; a byte at
    // 100 needs 101, so 10 goes through 20, 40 and 80 to 160. Doubling cannot leave 0, so an empty
    // buffer needs a starting size.
    const Case cases[] = {
        {0, 0, buffer_f64, 8},
        {3, 2, buffer_u32, 6},
        {10, 100, buffer_u8, 160},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, buffer_grow, 1);
        b.Seek(buffer_seek_start, c.seek);
        Val value(7);
        ASSERT_EQ(b.Write(c.type, &value), 0);
        EXPECT_EQ(b.size, c.expected) << c.size << " " << c.seek;
        Val read;
        b.Peek(c.seek, c.type, &read);
        EXPECT_EQ(read.number(), 7);
    }
}

TEST(Buffer, GrowthBeyondTheLimitIsRefusedWithoutOverflow) {
    Buffer_Standard b(10, buffer_grow, 1);
    Val value(1);
    // Seeking past the end allocates nothing; the write has to find room. INT_MAX plus 4 does not
    // fit in an int, so the check must refuse before such a sum can wrap to a small number.
    b.Seek(buffer_seek_start, INT_MAX);
    EXPECT_EQ(b.Write(buffer_u32, &value), -2);
    uint8_t byte = 1;
    EXPECT_EQ(b.WriteArray(buffer_u8, &byte, 1), -2);
    EXPECT_EQ(b.Seek(buffer_seek_relative, INT_MAX), INT_MAX);  // no wrap into negatives
    EXPECT_EQ(b.size, 10);
    EXPECT_EQ(b.usedSize, 0);
}

TEST(Buffer, WrapBufferSplitsValuesAcrossTheEnd) {
    // The size 10 is not a multiple of 4, so each pass shifts where aligned values fall, and
    // wrapOffset records that shift. After the first write the position is 2 and the offset 10 % 4
    // = 2; 2 + 2 is a multiple of 4, so the second value starts at 2 with no gap. Without the
    // offset it would skip to 4.
    Buffer_Standard b(10, buffer_wrap, 4);
    b.Seek(buffer_seek_start, 8);
    Val first(0x04030201), second(0x08070605);
    ASSERT_EQ(b.Write(buffer_u32, &first), 0);
    EXPECT_EQ(Bytes(b, 8, 2), (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_EQ(Bytes(b, 0, 2), (std::vector<uint8_t>{0x03, 0x04}));
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.wrapOffset, 2);
    EXPECT_EQ(b.usedSize, 10) << "the bytes at 8 and 9 were written";
    ASSERT_EQ(b.Write(buffer_u32, &second), 0);
    EXPECT_EQ(Bytes(b, 2, 4), (std::vector<uint8_t>{0x05, 0x06, 0x07, 0x08}));

    // Seeking from the start has to drop the offset too: with 2 still in force, 8 + 2 would not be
    // aligned and the read would begin in the wrong place.
    b.Seek(buffer_seek_start, 8);
    Val read;
    ASSERT_EQ(b.Read(buffer_u32, &read), 0);
    EXPECT_EQ(read.v.v64, 0x04030201);
    EXPECT_EQ(b.position, 2);
}

TEST(Buffer, WrapSeeksCountPassesWithoutLooping) {
    struct Case { int size; int alignment; int start; int offset; int position; int wrapOffset; };
    // The offset is the distance covered by whole passes, modulo the alignment. In the last case 2
    // + INT_MIN is -2147483646, exactly 715827882 passes of 3 backwards, which leaves position 0
    // and offset 2.
    const Case cases[] = {
        {10, 4, 0, -3, 7, 2},        // one step back: (0 + 4 - 10 % 4) % 4
        {10, 4, 0, 23, 3, 0},        // two passes forward: 2 * 10 % 4
        {10, 4, 0, 13, 3, 2},
        {3, 1, 0, INT_MAX, INT_MAX % 3, 0},
        {3, 4, 2, INT_MIN, 0, 2},  // far back, in constant time
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, buffer_wrap, c.alignment);
        b.Seek(buffer_seek_start, c.start);
        EXPECT_EQ(b.Seek(buffer_seek_relative, c.offset), c.position) << c.offset;
        EXPECT_EQ(b.wrapOffset, c.wrapOffset) << c.offset;
    }
}

TEST(Buffer, SeekBases) {
    Buffer_Standard b(10, buffer_fixed, 1);
    struct Case { int base; int offset; int position; };
    // The cases share one buffer and depend on their order: the relative step of 2 starts from the
    // 0 left by the line before. Offsets from the end count backwards, so 3 gives 10 - 3 = 7.
    // Results are held at 0 below, and at the size for end seeks, but a start seek may go past the
    // end.
    const Case cases[] = {
        {buffer_seek_start, -5, 0},
        {buffer_seek_start, 100, 100},
        {buffer_seek_relative, -200, 0},
        {buffer_seek_end, 3, 7},
        {buffer_seek_end, -3, 10},
        {buffer_seek_end, 50, 0},
        {buffer_seek_relative, 2, 2},
        {7, 99, 2},  // unknown base changes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(b.Seek(c.base, c.offset), c.position) << c.base << " " << c.offset;
}

TEST(Buffer, FailuresAtTheEnd) {
    Buffer_Standard fixed(4, buffer_fixed, 1);
    Buffer_Standard emptyWrap(0, buffer_wrap, 1);
    Buffer_Fast fast(1, buffer_fast, 1);
    Val value(1), read(5);

    fixed.Seek(buffer_seek_start, 2);
    EXPECT_EQ(fixed.Write(buffer_u32, &value), -2);
    EXPECT_EQ(fixed.Read(buffer_u32, &read), -1);
    // A read past the end also overwrites the result with -3, whereas an unknown type sets it to
    // 0, so the two failures with code -1 can be told apart by the value.
    EXPECT_EQ(read.v.real, -3);
    EXPECT_EQ(fixed.Write(99, &value), -1);
    EXPECT_EQ(fixed.Read(99, &read), -1);
    EXPECT_EQ(read.v.real, 0);
    Val number(3);
    EXPECT_EQ(fixed.Write(buffer_string, &number), -1) << "a number gives no text";

    EXPECT_EQ(emptyWrap.Write(buffer_u8, &value), -2);
    EXPECT_EQ(emptyWrap.Read(buffer_u8, &read), -1);
    EXPECT_EQ(read.v.real, -3);
    // Reducing a position modulo a size of 0 would divide by zero, so an empty wrap buffer has to
    // stay at 0.
    EXPECT_EQ(emptyWrap.Seek(buffer_seek_relative, -5), 0);

    // Here -4 means the type is not accepted, which is checked before space: one byte is free, and
    // the u8 that follows still fits.
    EXPECT_EQ(fast.Write(buffer_u16, &value), -4);
    EXPECT_EQ(fast.Write(buffer_u8, &value), 0);
    EXPECT_EQ(fast.Write(buffer_u8, &value), -2);
    fast.Seek(buffer_seek_start, 0);
    EXPECT_EQ(fast.Read(buffer_u8, &read), 0);
    // The fast buffer gives back a real, where the standard buffer returns an int32 for the same
    // type.
    EXPECT_EQ(read.kind(), VALUE_REAL);
    EXPECT_EQ(read.v.real, 1);
    // The end is reported differently from the standard buffer: code -2 with the value 0, not -1
    // with -3.
    EXPECT_EQ(fast.Read(buffer_u8, &read), -2);
    EXPECT_EQ(read.v.real, 0);
}

TEST(Buffer, StringReadWithoutTerminatorTakesTheRestAndPassesTheEnd) {
    Buffer_Standard b(4, buffer_fixed, 1);
    // Copying straight into data leaves usedSize at 0; the read still finds the text because its
    // limit is the size.
    std::memcpy(b.data, "abcd", 4);
    Val read;
    ASSERT_EQ(b.Read(buffer_string, &read), 0);
    EXPECT_EQ(read.text(), "abcd");
    // Four characters plus the terminator that is not there give 5, one past the size, so the next
    // read fails instead of returning an empty string.
    EXPECT_EQ(b.position, 5);
    EXPECT_EQ(b.Read(buffer_string, &read), -1);
}

TEST(Buffer, PeekAndPokeLeaveThePositionAlone) {
    Buffer_Standard b(8, buffer_fixed, 4);
    b.Seek(buffer_seek_start, 3);
    Val value(0x0102), read(42);
    b.Poke(1, buffer_u16, &value);  // no alignment
    EXPECT_EQ(Bytes(b, 1, 2), (std::vector<uint8_t>{0x02, 0x01}));
    // The poke raises the used size to its own end, 1 + 2 = 3, without moving the position.
    EXPECT_EQ(b.usedSize, 3);
    b.Peek(1, buffer_u16, &read);
    EXPECT_EQ(read.v.v32, 0x0102);
    EXPECT_EQ(b.position, 3);

    Val untouched(42);
    b.Peek(-1, buffer_u8, &untouched);
    // Two bytes at 7 would end at 9 in a buffer of 8, so the start being in range is not enough.
    b.Peek(7, buffer_u16, &untouched);
    EXPECT_EQ(untouched.v.real, 42) << "out-of-range peeks keep the result";
    b.Poke(7, buffer_u16, &value);
    b.Poke(-1, buffer_u8, &value);
    b.Poke(INT_MAX, buffer_u64, &value);
    EXPECT_EQ(b.usedSize, 3);
    // The refused u16 must not write even its first byte, which would have fitted at 7.
    EXPECT_EQ(b.data[7], 0);

    Buffer_Standard wrap(4, buffer_wrap, 1);
    Val word(0x04030201);
    // 7 % 4 is 3, so the low byte lands at 3 and the other three at 0 to 2. Both ends are touched,
    // which makes the whole buffer count as used.
    wrap.Poke(7, buffer_u32, &word);  // offset 3 after reduction
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{0x02, 0x03, 0x04, 0x01}));
    EXPECT_EQ(wrap.usedSize, 4);
    wrap.Peek(3, buffer_u32, &read);
    EXPECT_EQ(read.v.v64, 0x04030201);
}

TEST(Buffer, Resize) {
    Buffer_Standard b(4, buffer_fixed, 1);
    std::memcpy(b.data, "abcd", 4);
    b.Seek(buffer_seek_start, 3);
    EXPECT_EQ(b.Resize(8), 3) << "the used size is raised to the position";
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0, 0, 0}));
    // Shrinking cuts the used size from 3 to 2, and the position 3, now outside, goes back to 0.
    EXPECT_EQ(b.Resize(2), 2);
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.Resize(-1), 2) << "a negative size is refused";
    EXPECT_EQ(b.Resize(INT_MAX), 2);
    EXPECT_EQ(b.size, 2);
    EXPECT_EQ(Bytes(b, 0, 2), (std::vector<uint8_t>{'a', 'b'}));
}

TEST(Buffer, ByteBlocks) {
    const char source[] = "0123456789";
    Buffer_Standard fixed(4, buffer_fixed, 1);
    fixed.Seek(buffer_seek_start, 1);
    // Byte blocks are cut to the room left, 4 - 1 = 3, and the count written is returned; a typed
    // write would be refused whole.
    EXPECT_EQ(fixed.WriteBytes(source, 1, 10), 3);
    EXPECT_EQ(fixed.WriteBytes(source, 1, 1), 0);
    fixed.Seek(buffer_seek_start, 3);
    EXPECT_EQ(fixed.WriteBytes(source, 0, 0), 0);
    EXPECT_EQ(fixed.usedSize, 4);

    Buffer_Standard grow(2, buffer_grow, 1);
    grow.Seek(buffer_seek_start, 1);
    // From position 1, two times three bytes end at 7, and the size becomes exactly that instead
    // of doubling.
    EXPECT_EQ(grow.WriteBytes(source, 2, 3), 6);
    EXPECT_EQ(grow.size, 7) << "grows to exactly what is needed";

    Buffer_Standard wrap(4, buffer_wrap, 1);
    wrap.Seek(buffer_seek_start, 6);
    // 6 % 4 is 2, so '0' and '1' go to 2 and 3 and '2' to 0. Byte 1 is not reached and is where
    // the position ends.
    EXPECT_EQ(wrap.WriteBytes(source, 1, 3), 3);
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{'2', 0, '0', '1'}));
    EXPECT_EQ(wrap.position, 1);
    char read[8] = {};
    wrap.Seek(buffer_seek_start, 2);
    EXPECT_EQ(wrap.ReadBytes(read, 1, 3), 3);
    EXPECT_STREQ(read, "012");

    char clipped[8] = {};
    fixed.Seek(buffer_seek_start, 2);
    EXPECT_EQ(fixed.ReadBytes(clipped, 1, 8), 2);
    EXPECT_EQ(fixed.ReadBytes(clipped, 1, 8), 0);
}

TEST(Buffer, WriteArrayGrowsOnlyGrowBuffers) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Buffer_Standard grow(4, buffer_grow, 1), wrap(4, buffer_wrap, 1);
    EXPECT_EQ(grow.WriteArray(buffer_u8, bytes, 5), 0);
    EXPECT_EQ(grow.size, 8);
    EXPECT_EQ(grow.position, 5);
    // An array does not wrap: five bytes are refused by a wrap buffer of four, although WriteBytes
    // would carry on at the start.
    EXPECT_EQ(wrap.WriteArray(buffer_u8, bytes, 5), -2);
    EXPECT_EQ(grow.WriteArray(buffer_u16, bytes, 1), -4);
}

TEST(Buffer, TextHelpers) {
    Buffer_Standard b(16, buffer_grow, 1);
    EXPECT_EQ(b.WriteString("save"), 0);
    // A null string is stored as a byte 4 and a terminator, so both writes together take 5 + 2 = 7
    // bytes.
    EXPECT_EQ(b.WriteString(nullptr), 0);
    EXPECT_EQ(Bytes(b, 0, 7), (std::vector<uint8_t>{'s', 'a', 'v', 'e', 0, 0x04, 0}));
    b.Seek(buffer_seek_start, 0);
    char* text = b.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "save");
    // The returned text belongs to the caller. The buffer's scratch value must be left undefined,
    // or the same memory would have two owners.
    VM_Free(text);
    EXPECT_EQ(Value_Kind(&b.scratch), VALUE_UNDEFINED);

    Buffer_Fast fast(4, buffer_fast, 1);
    EXPECT_EQ(fast.ReadString(), nullptr);
}

}  // namespace

namespace {

TEST(Buffer, OverGivenMemory) {
    uint8_t outside[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        Buffer_Standard borrowed(outside, 8, buffer_fixed, 4, false);  // freeing it would crash
        Val read;
        ASSERT_EQ(borrowed.Read(buffer_u32, &read), 0);
        EXPECT_EQ(read.v.v64, 0x04030201);
        // Given memory does not count as used; the read above works because it is limited by the
        // size of 8.
        EXPECT_EQ(borrowed.usedSize, 0);
        EXPECT_EQ(borrowed.Resize(6), 4) << "the used size is raised to the position";
        EXPECT_EQ(Bytes(borrowed, 0, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        // Resizing moved the contents into memory of the buffer's own, so the destructor now frees
        // that block and not the array on the stack.
        EXPECT_TRUE(borrowed.ownsMemory);
    }
    EXPECT_EQ(outside[0], 1);

    Buffer_Standard none(nullptr, 100, buffer_fixed, 1, true);
    // Without memory the stated size of 100 is dropped, so later calls cannot reach through the
    // null pointer.
    EXPECT_EQ(none.size, 0);

    Buffer_Standard empty;
    Val value(9);
    // A default buffer grows on demand, as the size of 4 after a two-byte write shows.
    EXPECT_EQ(empty.Write(buffer_u16, &value), 0);
    EXPECT_EQ(empty.size, 4);
}

}  // namespace
