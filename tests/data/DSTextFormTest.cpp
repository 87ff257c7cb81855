/*
 * Checks the hexadecimal text form of the data structures, then the byte stream and zlib inflation
 * on their own. A test fills a structure or builds a text from int32 fields, passes it to
 * ReadFromString, and compares the text written back or the values inside. In the current layout
 * the header is 303 for a list, 403 for a map, 603 for a grid and 203 for a queue; counts follow,
 * then records that begin with the value's kind. A successful read replaces what the structure
 * held, and a refused one must leave it as it was.
 */
#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/CStream.h"
#include "data/structures/DSArray.h"
#include "data/structures/DSValueStream.h"
#include "data/DSTestSupport.h"
#include "runtime/ReportCapture.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

using namespace ds_test;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Hexadecimal text of little-endian int32 fields.
std::string Ints(std::initializer_list<int32_t> values) {
    // Each value gives eight digits, lowest byte first: 303 is 0x12F and becomes 2F010000.
    CStream stream(0);
    for (int32_t v : values) stream.WriteInt32(v);
    return Taken(stream.ToHexString());
}

class TextForm : public DSTest {};

TEST_F(TextForm, GoldenTextsWriteExactlyAndReadBackInEitherCase) {
    CDS_List empty;
    EXPECT_EQ(Taken(empty.WriteToString()), "2F01000000000000");

    CDS_List list;
    RValue one = Real(1), a = Str("a"), undefined = Undefined();
    list.Add(&one);
    list.Add(&a);
    list.Add(&undefined);
    const std::string listText = Taken(list.WriteToString());
    // Header 303, count 3, kind 0 with the double 1 (3FF0000000000000, low byte first), kind 1
    // with length 1 and the byte 61, then kind 5, which has no payload.
    EXPECT_EQ(listText, "2F0100000300000000000000000000000000F03F01000000010000006105000000");

    CDS_Map map;
    RValue hp = Str("hp"), hundred = Real(100);
    map.Add(&hp, &hundred);
    const std::string mapText = Taken(map.WriteToString());
    EXPECT_EQ(mapText, "930100000100000001000000020000006870000000000000000000005940");

    CDS_Grid grid(2, 1);
    RValue two = Real(2);
    grid.OpAt(0, DS_GRID_SET, 0, 0, &one);
    grid.OpAt(0, DS_GRID_SET, 1, 0, &two);
    const std::string gridText = Taken(grid.WriteToString());
    EXPECT_EQ(gridText, "5B020000020000000100000000000000000000000000F03F000000000000000000000040");

    CDS_List listBack;
    // Lower-case digits must be accepted, but the text written back is compared with the
    // upper-case original, so the output has one fixed case.
    ASSERT_TRUE(listBack.ReadFromString(Lower(listText).c_str(), false));
    EXPECT_EQ(Taken(listBack.WriteToString()), listText);
    CDS_Map mapBack;
    ASSERT_TRUE(mapBack.ReadFromString(Lower(mapText).c_str()));
    EXPECT_EQ(Taken(mapBack.WriteToString()), mapText);
    CDS_Grid gridBack(0, 0);
    ASSERT_TRUE(gridBack.ReadFromString(Lower(gridText).c_str(), false));
    EXPECT_EQ(Taken(gridBack.WriteToString()), gridText);
    Value_Free(&a);
    Value_Free(&hp);
}

TEST_F(TextForm, EveryStructureRoundTripsItsValuesAndLayout) {
    RValue values[] = {Real(-2.5), Str("text"), Raw(VALUE_INT32, 7), Raw(VALUE_INT64, int64_t(1) << 40),
                       Raw(VALUE_BOOL, 0), Undefined()};
    // The boolean's payload is a real, so it is set through that member and not by the integer
    // given to Raw.
    values[4].real = 1.0;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    for (RValue& v : values) {
        stack.Push(&v);
        queue.Enqueue(&v);
        priority.Add(&v, &v);
    }
    CDS_Stack stackBack;
    CDS_Queue queueBack;
    CDS_Priority priorityBack;
    const std::string stackText = Taken(stack.WriteToString());
    const std::string queueText = Taken(queue.WriteToString());
    const std::string priorityText = Taken(priority.WriteToString());
    ASSERT_TRUE(stackBack.ReadFromString(stackText.c_str(), false));
    ASSERT_TRUE(queueBack.ReadFromString(queueText.c_str(), false));
    ASSERT_TRUE(priorityBack.ReadFromString(priorityText.c_str(), false));
    EXPECT_EQ(Taken(stackBack.WriteToString()), stackText);
    EXPECT_EQ(Taken(queueBack.WriteToString()), queueText);
    EXPECT_EQ(Taken(priorityBack.WriteToString()), priorityText);
    // Items lie in push order from the bottom of the stack, so index 1 is the second value pushed
    // and index 3 the fourth.
    EXPECT_EQ(TextOf(stackBack.items + 1), "text");
    EXPECT_EQ(stackBack.items[3].kind, uint32_t(VALUE_INT64));
    EXPECT_EQ(stackBack.items[3].v64, int64_t(1) << 40);
    // Headers are read by their hundreds: a stack text is no queue text.
    EXPECT_FALSE(queueBack.ReadFromString(stackText.c_str(), false));
    EXPECT_EQ(queueBack.Size(), 6);
    Value_Free(&values[1]);
}

TEST_F(TextForm, QueueWritesEverySlotOfItsStorage) {
    CDS_Queue queue;
    for (int i = 1; i <= 3; ++i) {
        RValue v = Real(i);
        queue.Enqueue(&v);
    }
    const std::string text = Taken(queue.WriteToString());
    // After the header come tail 3, head 0 and capacity 16. Slots from 3 on were never filled but
    // are still written, as real zeros of 12 bytes, so the text stands for 16 + 16 * 12 = 208
    // bytes.
    std::string expected = Ints({203, 3, 0, 16});
    for (int i = 0; i < 16; ++i) {
        CStream one(0);
        RValue v = Real(i < 3 ? i + 1 : 0);
        DS_WriteValue(&one, &v);
        expected += Taken(one.ToHexString());
    }
    EXPECT_EQ(text, expected);
}

TEST_F(TextForm, ShortAndForeignTexts) {
    CDS_List list;
    RValue seven = Real(7);
    list.Add(&seven);
    // Cut after the header: an empty list, read successfully.
    ASSERT_TRUE(list.ReadFromString("2F010000", false));
    EXPECT_EQ(list.Size(), 0);

    list.Add(&seven);
    // In turn: no text, no hexadecimal digits, a header cut to one byte, the header of a map
    // (403), a header one digit short, and a stray character before a good list text.
    for (const char* foreign : {"", "zz", "2F", "93010000", "2F01000", "G2F01000000000000"}) {
        EXPECT_FALSE(list.ReadFromString(foreign, false)) << foreign;
        EXPECT_EQ(list.Size(), 1) << foreign;
    }
}

TEST_F(TextForm, KindsWithoutRecordsBecomeUndefinedWithALine) {
    ReportCapture capture;
    CDS_List list;
    RValue object = Raw(VALUE_OBJECT, 0);
    list.Add(&object);
    const std::string text = Taken(list.WriteToString());
    // A kind without a record is written as its number alone, so the count of 1 still matches one
    // readable kind field.
    EXPECT_EQ(text, Ints({303, 1, 6}));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "Attempting to WriteValue for unsupported type 6\n");
    ASSERT_TRUE(list.ReadFromString(text.c_str(), false));
    EXPECT_EQ(list.GetItem(0)->kind, uint32_t(VALUE_UNDEFINED));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[1], "Attempting to ReadValue for unsupported type 6\n");
}

TEST_F(TextForm, MarksAreNotWritten) {
    CDS_Map map;
    // The mark is a bit kept in the kind field beside the real kind. The raw field is compared at
    // the end, so a mark that reached the text would fail the test.
    RValue key = Real(1), nested = Raw(VALUE_REAL | DS_MARK_MAP, 0);
    map.Add(&key, &nested);
    const std::string text = Taken(map.WriteToString());
    CDS_Map back;
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    EXPECT_EQ(back.Find(&key)->value.kind, uint32_t(VALUE_REAL));
}

TEST_F(TextForm, ColonFormReadsKeysAndValuesByFlag) {
    CDS_Map map;
    // An entry is flag:key:value. Flag 1 gives a string key and a real value: 6870 is "hp", and
    // 4059 is filled with zeros to the double 4059000000000000, which is 100. Flag 0 makes both
    // reals and flag 3 makes both strings.
    ASSERT_TRUE(map.ReadFromString("1:6870:4059"));
    RValue hp = Str("hp");
    ASSERT_NE(map.Find(&hp), nullptr);
    EXPECT_TRUE(IsReal(&map.Find(&hp)->value, 100));

    ASSERT_TRUE(map.ReadFromString("0:3FF0:4059,3:61:62,3:61:63"));
    EXPECT_EQ(map.Size(), 3);  // the repeated key "a" is there twice
    RValue one = Real(1), a = Str("a");
    EXPECT_TRUE(IsReal(&map.Find(&one)->value, 100));
    // For a repeated key Find returns the entry read first, "b" and not "c".
    EXPECT_EQ(TextOf(&map.Find(&a)->value), "b");

    // Odd digits, over-long numbers and cut entries read nothing past the text.
    for (const char* odd : {"0:3FF00000000000000000AB:4", "1:6", "1:687", "2:", "3:61:", "0:"}) {
        EXPECT_TRUE(map.ReadFromString(odd)) << odd;
    }
    RValue big = Real(1);
    // A double takes sixteen digits, so the ones after them are dropped and the key is still 1.
    ASSERT_TRUE(map.ReadFromString("0:3FF00000000000000000AB:4"));
    EXPECT_NE(map.Find(&big), nullptr);
    Value_Free(&hp);
    Value_Free(&a);
}

TEST_F(TextForm, ArraysNestAsTheLayoutSays) {
    // An array of two rows, each of one real, in the row layout (302), and a current-layout array.
    const std::string rows = Ints({302, 1, 2, 2, 1, 0}) + "000000000000F03F" + Ints({1, 0}) + "0000000000000040";
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(rows.c_str(), false));
    const RValue* item = list.GetItem(0);
    ASSERT_EQ(item->kind, uint32_t(VALUE_ARRAY));
    ASSERT_EQ(item->array->length, 2);
    ASSERT_EQ(item->array->ItemAt(1)->kind, uint32_t(VALUE_ARRAY));
    EXPECT_TRUE(IsReal(item->array->ItemAt(1)->array->ItemAt(0), 2));

    // The same element under 303 is a one-dimensional array whose count is 2.
    std::string current = rows;
    current.replace(0, 8, Ints({303}));
    ASSERT_TRUE(list.ReadFromString(current.c_str(), false));
    ASSERT_EQ(list.GetItem(0)->array->length, 2);
    // The 1 that was a row length becomes kind 1, and the 0 after it becomes the string's length.
    EXPECT_EQ(TextOf(list.GetItem(0)->array->ItemAt(0)), "");  // the row count read as a string kind

    // Written back, arrays keep their elements in the current layout.
    const std::string written = Taken(list.WriteToString());
    CDS_List again;
    ASSERT_TRUE(again.ReadFromString(written.c_str(), false));
    EXPECT_EQ(Taken(again.WriteToString()), written);
}

TEST_F(TextForm, LegacyRecordsReadAsTheirText) {
    // Header 301, count 1, then a record with a kind, an eight-byte real and a counted string
    // together. The result is the string, although the kind field is 0, the number of a real in
    // the current layout.
    const std::string text = Ints({301, 1, 0}) + "0000000000000000" + Ints({2}) + "6869";
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(text.c_str(), true));
    EXPECT_EQ(TextOf(list.GetItem(0)), "hi");
}

// Save texts come from disk: a text that this system did not write must be refused without
// allocating what its counts claim and without reading past its data.
TEST_F(TextForm, MalformedTextsAreRefusedAndLeaveTheStructure) {
    // A hundred arrays, one inside the other, with undefined innermost.
    // NestedCountsShareTheBytesOfTheText reads a depth of 63, so the limit lies between the two.
    std::string deep = Ints({303, 1});
    for (int i = 0; i < 100; ++i) deep += Ints({2, 1});
    deep += Ints({5});
    // Queue fields after the header are tail, head and capacity. In the first grid 0x10000 *
    // 0x10000 is 2^32, which would wrap to 0 in 32 bits; the second claims a million cells with
    // eight bytes behind it.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"negative list count", Ints({303, -1})},
        {"negative string count", Ints({303, 1, 1, -5})},
        {"negative array count", Ints({303, 1, 2, -1})},
        {"arrays nested past the limit", deep},
        {"queue head past its tail", Ints({203, 1, 2, 4, 0, 0, 0, 0})},
        {"queue tail past its capacity", Ints({203, 9, 0, 2, 5, 5})},
        {"queue negative head", Ints({203, 1, -1, 2, 5, 5})},
        {"grid cells overflowing int32", Ints({603, 0x10000, 0x10000, 5})},
        {"grid cells beyond the data", Ints({603, 1000, 1000, 5, 5})},
        {"header of another layout", Ints({304, 0})},
    };
    for (const auto& c : cases) {
        CDS_List list;
        CDS_Queue queue;
        CDS_Grid grid(1, 1);
        // Each case starts with fresh structures that hold 42, so a read that cleared them before
        // refusing would show.
        RValue keep = Real(42);
        list.Add(&keep);
        queue.Enqueue(&keep);
        grid.Clear(&keep);
        const std::string& text = c.text;
        // rfind at position 0 tests for a prefix. The header picks the structure, and the rest,
        // the header 304 included, goes to the list.
        if (text.rfind(Ints({203}), 0) == 0) {
            EXPECT_FALSE(queue.ReadFromString(text.c_str(), false)) << c.name;
            EXPECT_TRUE(IsReal(queue.Head(), 42)) << c.name;
        } else if (text.rfind(Ints({603}), 0) == 0) {
            EXPECT_FALSE(grid.ReadFromString(text.c_str(), false)) << c.name;
            EXPECT_TRUE(IsReal(grid.Cell(0, 0), 42)) << c.name;
        } else {
            EXPECT_FALSE(list.ReadFromString(text.c_str(), false)) << c.name;
            EXPECT_TRUE(IsReal(list.GetItem(0), 42)) << c.name;
        }
    }
}

TEST_F(TextForm, CountsAreBoundedByTheBytesThatRemain) {
    // A count of 2^31-1 with two records behind it: two values, no huge allocation.
    const std::string text = Ints({303, 0x7FFFFFFF, 5, 5});
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(text.c_str(), false));
    EXPECT_EQ(list.Size(), 2);
    CDS_Map map;
    // Sixteen bytes bound the count to two pairs; the second reads past the data as zeros.
    ASSERT_TRUE(map.ReadFromString(Ints({403, 0x7FFFFFFF, 7, 1, 7, 2}).c_str()));
    EXPECT_EQ(map.Size(), 2);
    // A string count past the data takes what is there.
    ASSERT_TRUE(list.ReadFromString((Ints({303, 1, 1, 1000}) + "6869").c_str(), false));
    EXPECT_EQ(TextOf(list.GetItem(0)), "hi");
}

// Counts array elements at every depth by recursion: two rows of one element each give 2 + 1 + 1 =
// 4. A value that is not an array, or has a null array pointer, counts as 0.
int64_t ElementsIn(const RValue* value) {
    if (Value_Kind(value) != VALUE_ARRAY || !value->array) return 0;
    int64_t total = value->array->length;
    for (int32_t i = 0; i < value->array->length; ++i) total += ElementsIn(value->array->ItemAt(i));
    return total;
}

TEST_F(TextForm, NestedCountsShareTheBytesOfTheText) {
    // Arrays nested 63 deep, each claiming 2^31-1 elements, over 64 KB of zeros: the zeros would
    // back every level, since the elements past the data read as reals for free.
    std::string text = Ints({303, 1});
    for (int i = 0; i < 63; ++i) text += Ints({2, 0x7FFFFFFF});
    const int64_t padding = 64 * 1024;
    text += std::string(size_t(padding) * 2, '0');
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString(text.c_str(), false));
    // Two digits make a byte, and the header and list count take the first 8 bytes. That leaves 63
    // * 8 + 65536 = 66040, so all levels together may have at most 16510 elements; a limit applied
    // to each array on its own would allow far more.
    const int64_t bytesAfterCount = int64_t(text.size()) / 2 - 8;
    EXPECT_LE(ElementsIn(list.GetItem(0)), bytesAfterCount / 4);
}

TEST(StreamFields, ReadsNeverPassTheData) {
    CStream stream(0);
    stream.FromHexString("0102030405");
    EXPECT_EQ(stream.ReadInt32(), 0x04030201);
    // One byte left: an int64 or double reads 0 and ends the stream.
    EXPECT_EQ(stream.ReadInt64(), 0);
    EXPECT_EQ(stream.position, stream.size);
    EXPECT_EQ(stream.ReadInt32(), 0);
    EXPECT_EQ(stream.ReadString(), nullptr);

    // A cut string count keeps its low bytes: 2, of which nothing is left.
    CStream cut(0);
    cut.FromHexString("02");
    EXPECT_EQ(Taken(cut.ReadString()), "");
    EXPECT_EQ(cut.position, 1);

    // Writes grow the storage by doubling from 4 bytes.
    CStream grown(0);
    grown.WriteInt32(1);
    // size is the storage, not the bytes written: three int32 values need 12 bytes, and doubling
    // goes 4, 8, 16.
    EXPECT_EQ(grown.size, 4);
    grown.WriteInt32(2);
    grown.WriteInt32(3);
    EXPECT_EQ(grown.size, 16);
}

std::vector<uint8_t> Compressed(const std::string& text) {
    // compressBound gives the largest size the output can take. compress then sets length to the
    // size it used, and the vector is trimmed to it.
    uLongf length = compressBound(uLong(text.size()));
    std::vector<uint8_t> bytes(length);
    compress(bytes.data(), &length, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    bytes.resize(length);
    return bytes;
}

// A stream holding an int32 length then the bytes, as the sprite data keeps them.
std::unique_ptr<CStream> Framed(const std::vector<uint8_t>& bytes, int32_t length) {
    // The length is a separate argument so that a test can give one that disagrees with the bytes.
    // Writing moves the position, so it is set back to 0 for the reader.
    auto stream = std::make_unique<CStream>(0);
    stream->WriteInt32(length);
    stream->WriteBytes(bytes.data(), int32_t(bytes.size()));
    stream->position = 0;
    return stream;
}

TEST(Decompression, InflatesCompleteDataAndRefusesTheRest) {
    ReportCapture capture;
    const std::string text(100000, 'x');
    // The marker after 100000 equal bytes shows that the output is complete and not only its
    // start.
    const std::vector<uint8_t> bytes = Compressed(text + "end");

    auto stream = Framed(bytes, int32_t(bytes.size()));
    std::unique_ptr<CStream> out(ZDecompressStream(stream.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->position, 0);
    ASSERT_GE(out->size, int64_t(text.size() + 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data) + text.size(), 3), "end");
    EXPECT_EQ(stream->position, stream->size);
    EXPECT_EQ(capture.Lines().back(), "Done ZDecompressStream\n");

    // Length 0 makes the whole storage the data, the zero length included: no zlib header there.
    auto zeroFramed = Framed(bytes, 0);
    EXPECT_EQ(ZDecompressStream(zeroFramed.get()), nullptr);
    EXPECT_EQ(zeroFramed->position, zeroFramed->size);

    // Cut short, corrupt, or past the output limit: no stream.
    auto cut = Framed(std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), int32_t(bytes.size()));
    EXPECT_EQ(ZDecompressStream(cut.get()), nullptr);
    std::vector<uint8_t> corrupt = bytes;
    // A zlib header is two bytes long, so index 2 is the first byte of the deflate data and the
    // header stays valid.
    corrupt[2] ^= 0xFF;
    auto bad = Framed(corrupt, int32_t(corrupt.size()));
    EXPECT_EQ(ZDecompressStream(bad.get()), nullptr);
    auto capped = Framed(bytes, int32_t(bytes.size()));
    EXPECT_EQ(ZDecompressStream(capped.get(), 50000), nullptr);
    auto negative = Framed(bytes, -4);
    EXPECT_EQ(ZDecompressStream(negative.get()), nullptr);
}

}  // namespace
