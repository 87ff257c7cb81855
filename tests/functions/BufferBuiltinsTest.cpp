/*
 * Drives the buffer builtins by name through the builtin table, with fresh buffers and a sandboxed
 * game and save folder for each test. Arguments go in as script values, and the answer comes back
 * in one result slot that the next call overwrites. The tests compare the answer's kind and value,
 * the reports or console text, and the buffer's own bytes and used size through Buffer_Get.
 * Buffer_Init has to run before the first call. Handles count from 0, and several tests rely on
 * that.
 */
#include "functions/BufferBuiltins.h"
#include "functions/DSBuiltins.h"

#include "data/buffers/BufferGraphics.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/DSNestedDestroy.h"
#include "data/buffers/IBuffer.h"

#include "BuiltinCalls.h"
#include "CallArgs.h"
#include "data/SandboxFixture.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A null text and any other kind both come out as "", so a test that goes on to use the text has
// to rule out the empty one first.
std::string Text(const RValue& value) {
    return Value_Kind(&value) == VALUE_STRING && value.str->text ? value.str->text : "";
}

// Tear-down undoes set-up in reverse: the buffers go first, then the sandbox, and last the answer
// and the builtin table.
class BufferBuiltins : public BuiltinCalls, protected SandboxWorld {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        EnterWorld();
        // Buffers are global state, so those left by earlier code are dropped before the test
        // starts. The first NewBuffer of a test then gets handle 0.
        Buffer_FreeAll();
        Buffer_Init();
    }
    void TearDown() override {
        Buffer_FreeAll();
        LeaveWorld();
        BuiltinCalls::TearDown();
    }

    // The arguments are taken by reference and lent to the builtin. The caller's temporary
    // CallArgs releases its strings once, at the end of the full expression, so the answer may be
    // read afterwards but the arguments may not.
    const RValue& CallWith(const char* name, CallArgs&& args) { return Call(name, args.values); }

    // Takes a vector because the tables of cases hold their arguments in one, which the
    // initializer list overload of Call can't accept. Reals own no memory, so nothing is freed
    // here.
    const RValue& CallReals(const char* name, const std::vector<double>& reals) {
        std::vector<RValue> args;
        for (double real : reals) args.push_back(RealValue(real));
        return Call(name, args);
    }

    // The answer of a call that must answer a real.
    double RealWith(const char* name, CallArgs&& args) {
        const RValue& answer = CallWith(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        // The fallback -999 is an answer no test here expects, so an answer of the wrong kind also
        // fails the comparison that follows.
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : -999;
    }

    // The answer of buffer_exists, which answers a bool.
    bool Exists(CallArgs&& args) {
        // A bool keeps its value in the real field, so the kind is checked first and the truth is
        // then read from there.
        const RValue& answer = CallWith("buffer_exists", std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_BOOL);
        return answer.real != 0;
    }

    int32_t NewBuffer(int size, int type, int alignment = 1) {
        return int32_t(Real("buffer_create", {double(size), double(type), double(alignment)}));
    }
};

TEST_F(BufferBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    // The order matters as well as the counts, because the helper checks that the ids rise down
    // the list. Comparing the total with the list's size then shows that the table holds no
    // further builtins.
    const Registration expected[] = {
        {"buffer_create", 3}, {"buffer_delete", 1}, {"buffer_exists", 1}, {"buffer_get_type", 1},
        {"buffer_get_alignment", 1}, {"buffer_get_size", 1}, {"buffer_tell", 1}, {"buffer_get_address", 1},
        {"buffer_sizeof", 1}, {"buffer_set_used_size", 2}, {"buffer_resize", 2}, {"buffer_write", 3},
        {"buffer_read", 2}, {"buffer_peek", 3}, {"buffer_poke", 4}, {"buffer_seek", 3}, {"buffer_fill", 5},
        {"buffer_copy", 5}, {"buffer_save", 2}, {"buffer_save_ext", 4}, {"buffer_load", 1},
        {"buffer_load_ext", 3}, {"buffer_load_partial", 5}, {"buffer_md5", 3}, {"buffer_sha1", 3},
        {"buffer_crc32", 3}, {"buffer_base64_encode", 3}, {"buffer_base64_decode", 1},
        {"buffer_base64_decode_ext", 3}, {"buffer_get_surface", 3}, {"buffer_set_surface", 3},
        {"buffer_create_from_vertex_buffer", 3}, {"buffer_create_from_vertex_buffer_ext", 5},
        {"buffer_copy_from_vertex_buffer", 5}, {"buffer_compress", 3}, {"buffer_decompress", 1},
        {"buffer_save_async", 4}, {"buffer_load_async", 4}, {"buffer_async_group_begin", 1},
        {"buffer_async_group_end", 0}, {"buffer_async_group_option", 2},
    };
    ExpectRegisteredOnceInOrder(expected);
    EXPECT_EQ(Builtin_Count(), int32_t(std::size(expected)));
}

// The save of a game slot, end to end: a map of the save's fields written as text into a grow
// buffer, compressed and saved into the save area; then loaded, inflated, read back and turned
// into a map again.
TEST_F(BufferBuiltins, ASaveSlotRoundTripsThroughTheSaveArea) {
    // The map builtins are not part of the buffer family, so this test registers them itself. The
    // fixture empties the whole table afterwards.
    DS_RegisterFunctions();
    const double fields = Real("ds_map_create", {});
    CallWith("ds_map_add", {RealValue(fields), StringValue("level"), RealValue(12)});
    CallWith("ds_map_add", {RealValue(fields), StringValue("name"), StringValue("Potion Ace")});
    const std::string text = Text(Call("ds_map_write", {fields}));
    ASSERT_FALSE(text.empty());

    const int32_t buffer = NewBuffer(16, buffer_grow);
    EXPECT_EQ(RealWith("buffer_write", {RealValue(buffer), RealValue(buffer_text), StringValue(text.c_str())}), 0);
    // The size -1 stands for everything from the offset on, which saves the test from working out
    // how long the text is.
    const double packed = Real("buffer_compress", {double(buffer), 0, -1});
    ASSERT_GE(packed, 0);
    EXPECT_EQ(Real("buffer_get_type", {packed}), buffer_grow) << "the source's type";
    EXPECT_EQ(RealWith("buffer_save", {RealValue(packed), StringValue("slot1.sav")}), 0);
    // A save goes to the save folder and leaves the game folder alone. The load below finds the
    // file by the same bare name.
    ASSERT_TRUE(fs::exists(fs::path(save) / "slot1.sav"));
    EXPECT_FALSE(fs::exists(game / "slot1.sav"));
    // Both buffers are deleted before the load, so the text read back below can come from nowhere
    // but the file.
    Call("buffer_delete", {packed});
    Call("buffer_delete", {double(buffer)});

    const double loaded = RealWith("buffer_load", {StringValue("slot1.sav")});
    ASSERT_GE(loaded, 0);
    const double inflated = Real("buffer_decompress", {loaded});
    ASSERT_GE(inflated, 0);
    // The reference points into the fixture's result slot, so the text has to be compared before
    // the next call replaces it. That is why ds_map_read below is given text, which was just shown
    // to be equal, and not read.
    const RValue& read = Call("buffer_read", {inflated, double(buffer_string)});
    ASSERT_EQ(Value_Kind(&read), VALUE_STRING);
    EXPECT_EQ(Text(read), text);

    const double restored = Real("ds_map_create", {});
    CallWith("ds_map_read", {RealValue(restored), StringValue(text.c_str())});
    EXPECT_EQ(RealWith("ds_map_find_value", {RealValue(restored), StringValue("level")}), 12);
    EXPECT_EQ(Text(CallWith("ds_map_find_value", {RealValue(restored), StringValue("name")})), "Potion Ace");
    EXPECT_EQ(console.text, "");
    // The maps are global and the fixture frees only buffers, so the test drops them itself.
    DS_DestroyAll();
}

TEST_F(BufferBuiltins, MisuseIsReportedAndAnswersThePreset) {
    // The rows below write this buffer's handle as a literal 0, so the test stops here if it got
    // another one. Handles 8 and 9 stand for missing buffers.
    const int32_t fixed = NewBuffer(4, buffer_fixed);
    ASSERT_EQ(fixed, 0);
    struct Case {
        const char* what;
        const char* name;
        std::vector<double> args;
        std::string report;  // empty: none
        uint32_t kind;
        // Compared for reals and bools only. For an undefined answer the kind is the whole check,
        // and the 0 in the row is a filler.
        double answer;
    };
    // The rows share one 4-byte buffer and run in order. The f64 write needs 8 bytes, so it fails
    // with -2 and leaves the used size at 0, which the later row that compresses no used bytes
    // depends on. Where two things are wrong at once, the report shows which is tested first: with
    // buffer 9 and surface 3 both missing, the buffer is named.
    const Case cases[] = {
        {"a negative size", "buffer_create", {-1, 0, 1}, "buffer_create: Illegal size -1", VALUE_REAL, -1},
        {"a size at the int32 limit", "buffer_create", {double(INT_MAX), 0, 1},
         "buffer_create: Illegal size 2147483647", VALUE_REAL, -1},
        {"alignment 0", "buffer_create", {4, 0, 0}, "buffer_create: Illegal alignment size 0", VALUE_REAL, -1},
        {"alignment 1025", "buffer_create", {4, 0, 1025}, "buffer_create: Illegal alignment size 1025", VALUE_REAL,
         -1},
        {"type 7", "buffer_create", {4, 7, 1},
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer",
         VALUE_REAL, -1},
        {"size of a missing buffer", "buffer_get_size", {9}, "Illegal Buffer Index 9", VALUE_REAL, -1},
        {"position of a missing buffer", "buffer_tell", {9}, "Illegal Buffer Index 9", VALUE_REAL, -1},
        {"type of a missing buffer, silently", "buffer_get_type", {9}, "", VALUE_REAL, -1},
        {"alignment of a missing buffer, silently", "buffer_get_alignment", {-1}, "", VALUE_REAL, -1},
        {"exists of a missing buffer, silently", "buffer_exists", {9}, "", VALUE_BOOL, 0},
        {"delete of a missing buffer, silently", "buffer_delete", {9}, "", VALUE_UNDEFINED, 0},
        {"used size below 0", "buffer_set_used_size", {0, -2}, "Illegal size passed to buffer_set_used_size -2",
         VALUE_UNDEFINED, 0},
        {"a read past a fixed buffer", "buffer_read", {0, buffer_u64},
         "Attempting to read from outside the buffer, returning 0", VALUE_REAL, 0},
        {"a peek past the end", "buffer_peek", {0, 4, buffer_u8}, "", VALUE_UNDEFINED, 0},
        {"a write that does not fit", "buffer_write", {0, buffer_f64, 1}, "", VALUE_REAL, -2},
        {"a copy within one buffer", "buffer_copy", {0, 0, 1, 0, 2}, "Source and Destination buffers can't be the same",
         VALUE_REAL, 0},
        {"a copy from a missing buffer", "buffer_copy", {8, 0, 1, 0, 2}, "Illegal Source Buffer Index 8", VALUE_REAL,
         0},
        {"a copy to a missing buffer", "buffer_copy", {0, 0, 1, 8, 2}, "Illegal Destination Buffer Index 8",
         VALUE_REAL, 0},
        {"compress of a missing buffer", "buffer_compress", {9, 0, -1},
         "Error in buffer_compress(): Illegal Buffer Index", VALUE_REAL, -1},
        {"compress of no used bytes, silently", "buffer_compress", {0, 0, -1}, "", VALUE_REAL, -1},
        {"decompress of a missing buffer", "buffer_decompress", {9},
         "Error in buffer_decompress(): Illegal Buffer Index", VALUE_REAL, -1},
        {"a surface that does not exist", "buffer_get_surface", {0, 3, 0}, "surface does not exist 3",
         VALUE_UNDEFINED, 0},
        {"the surface is tested after the buffer", "buffer_set_surface", {9, 3, 0}, "Illegal Buffer Index 9",
         VALUE_UNDEFINED, 0},
        {"a vertex buffer that does not exist", "buffer_create_from_vertex_buffer", {2, 0, 1},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.", VALUE_REAL, -1},
        {"a missing buffer to save", "buffer_save_ext", {9, 0, 0, -1}, "Illegal Buffer Index 9", VALUE_UNDEFINED, 0},
        {"sizeof a text", "buffer_sizeof", {buffer_string}, "", VALUE_REAL, 0},
        {"sizeof an f16", "buffer_sizeof", {buffer_f16}, "", VALUE_REAL, 2},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one row's reports out of the next row's comparison.
        ReportCapture capture;
        const RValue& answer = CallReals(c.name, c.args);
        // An empty report means that no line at all may appear. Otherwise exactly one line is
        // expected, with the error prefix and a line break around the row's text.
        const std::vector<std::string> expected =
            c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{"ERROR!!! :: " + c.report + "\n"};
        EXPECT_EQ(capture.Lines(), expected) << c.what;
        EXPECT_EQ(Value_Kind(&answer), c.kind) << c.what;
        if (c.kind == VALUE_REAL || c.kind == VALUE_BOOL) {
            EXPECT_EQ(answer.real, c.answer) << c.what;
        }
    }
    // Only the buffer made at the top remains, so the refused creates left nothing behind that
    // would shift later handles.
    int32_t highest = 0, capacity = 0;
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 1) << "no failed call took a slot";
}

TEST_F(BufferBuiltins, ReportsOfTheFileAndAddressBuiltinsKeepTheirPresets) {
    ReportCapture capture;
    // The answer 0 is also what a successful save gives, so here the report is what tells the two
    // apart.
    EXPECT_EQ(RealWith("buffer_save", {RealValue(3), StringValue("x.sav")}), 0);
    const RValue& address = Call("buffer_get_address", {3});
    EXPECT_EQ(Value_Kind(&address), VALUE_PTR);
    EXPECT_EQ(address.ptr, nullptr);
    // One line comes from the save and one from the address call, and they are identical because
    // both name buffer 3.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>(2, "ERROR!!! :: Illegal Buffer Index 3\n"));

    const int32_t b = NewBuffer(4, buffer_fixed);
    // The address is that of the buffer's own storage and not of a copy, so the pointers must be
    // equal.
    EXPECT_EQ(Call("buffer_get_address", {double(b)}).ptr, Buffer_Get(b)->data);
}

TEST_F(BufferBuiltins, ExistsReadsOnlyKindsThatAreNumbers) {
    // The two buffers get handles 0 and 1, which makes 2 the first missing one.
    NewBuffer(1, buffer_fixed);
    NewBuffer(1, buffer_fixed);
    EXPECT_TRUE(Exists({StringValue("1")})) << "a string holding the digit";
    EXPECT_TRUE(Exists({Int32Value(1)}));
    EXPECT_FALSE(Exists({StringValue("2")}));
    // The payload is 0 and buffer 0 exists, so reading it as a handle would give true. The answer
    // is false because the kind is looked at before the value, and the same goes for undefined
    // below.
    EXPECT_FALSE(Exists({RawValue(VALUE_ARRAY, 0)}));
    EXPECT_FALSE(Exists({RawValue(VALUE_UNDEFINED, 0)}));
}

TEST_F(BufferBuiltins, DeleteRefusesABufferThatIsHeldAndFreedHandlesComeBack) {
    const double held = NewBuffer(4, buffer_fixed);
    // One hold is enough to refuse the delete, and the report gives the number of holders. After
    // the release the same call succeeds, and the next buffer created takes over the freed handle.
    const BufferHold hold = Buffer_Hold(int32_t(held));
    ReportCapture capture;
    Call("buffer_delete", {held});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Cannot delete buffer, it's in use by 1 others\n"});
    EXPECT_TRUE(Exists({RealValue(held)}));
    Buffer_Release(hold);
    Call("buffer_delete", {held});
    EXPECT_FALSE(Exists({RealValue(held)}));
    EXPECT_EQ(NewBuffer(2, buffer_grow), held);
}

TEST_F(BufferBuiltins, ValuesGoInAndComeOut) {
    // Size 8 with alignment 4, traced: the u16 fills bytes 0 and 1, the u8 skips ahead to byte 4
    // and leaves the position at 5, and seeking 4 further gives 9, which wraps to 1.
    const double b = NewBuffer(8, buffer_wrap, 4);
    EXPECT_EQ(Real("buffer_write", {b, buffer_u16, 0x0102}), 0);
    EXPECT_EQ(Real("buffer_tell", {b}), 2);
    // 300 does not fit in a byte, so its low 8 bits are stored: 300 - 256 = 44, the value read
    // back from offset 4 below.
    EXPECT_EQ(Real("buffer_write", {b, buffer_u8, 300}), 0);
    EXPECT_EQ(Real("buffer_tell", {b}), 5) << "aligned to 4 first";
    EXPECT_EQ(Real("buffer_seek", {b, buffer_seek_relative, 4}), 1) << "wraps";
    Call("buffer_poke", {b, 7, buffer_u8, 9});
    const RValue& peeked = Call("buffer_peek", {b, 7, buffer_u8});
    EXPECT_EQ(Value_Kind(&peeked), VALUE_INT32);
    EXPECT_EQ(peeked.v32, 9);
    Real("buffer_seek", {b, buffer_seek_start, 4});
    const RValue& read = Call("buffer_read", {b, buffer_u8});
    EXPECT_EQ(read.v32, 44);
    EXPECT_EQ(Real("buffer_get_alignment", {b}), 4);
    EXPECT_EQ(Real("buffer_get_type", {b}), buffer_wrap);

    const double fast = NewBuffer(1, buffer_fast);
    // This read takes the buffer's single byte, so the next one starts at the end. A fixed buffer
    // reports such a read, as the misuse test shows.
    Call("buffer_read", {fast, buffer_u8});
    ReportCapture capture;
    EXPECT_EQ(Real("buffer_read", {fast, buffer_u8}), 0);
    EXPECT_TRUE(capture.Lines().empty()) << "a fast buffer at its end answers 0 without a report";
}

TEST_F(BufferBuiltins, TextTypesWriteTheTextFormOfANumber) {
    // The buffer starts with no room at all. Four characters and a terminator need 5 bytes, so
    // growing to 4 is not enough and it doubles once more.
    const double b = NewBuffer(0, buffer_grow);
    EXPECT_EQ(Real("buffer_write", {b, buffer_string, 2.5}), 0);
    EXPECT_EQ(Real("buffer_get_size", {b}), 8) << "\"2.50\" and its terminator, after doubling from 4";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(int32_t(b))->data)), "2.50");
}

TEST_F(BufferBuiltins, UsedSizeAndResizeOnlyMoveTheWayTheyMay) {
    // The used size may rise up to the buffer's size but not fall by request: 5 stays 5 when asked
    // for 2, and 100 becomes 8. Shrinking the buffer to 3 is what brings it down, since it can't
    // exceed the size.
    const double b = NewBuffer(8, buffer_fixed);
    Call("buffer_set_used_size", {b, 5});
    Call("buffer_set_used_size", {b, 2});
    EXPECT_EQ(Buffer_Get(int32_t(b))->usedSize, 5) << "never lowered";
    Call("buffer_set_used_size", {b, 100});
    EXPECT_EQ(Buffer_Get(int32_t(b))->usedSize, 8) << "capped at the size";
    Call("buffer_resize", {b, -4});
    EXPECT_EQ(Real("buffer_get_size", {b}), 8) << "a negative size is refused";
    Call("buffer_resize", {b, 3});
    EXPECT_EQ(Real("buffer_get_size", {b}), 3);
    EXPECT_EQ(Buffer_Get(int32_t(b))->usedSize, 3);
}

TEST_F(BufferBuiltins, FillCopyAndDigestsReachTheirOperations) {
    const double b = NewBuffer(10, buffer_fixed, 4);
    // Alignment 4 puts each u16 at offsets 0, 4 and 8, and the two bytes between them keep their
    // 0. Both bytes of 0x0101 are equal, so the expected bytes don't depend on byte order.
    Call("buffer_fill", {b, 0, buffer_u16, 0x0101, -1});
    EXPECT_EQ(std::vector<uint8_t>(Buffer_Get(int32_t(b))->data, Buffer_Get(int32_t(b))->data + 10),
              (std::vector<uint8_t>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
    const double copy = NewBuffer(0, buffer_grow);
    // Takes the 3 bytes 1, 1, 0 from offset 4 and puts them at offset 1, so the empty target grows
    // to 4 bytes: 0, 1, 1, 0. The digests below are taken over these.
    EXPECT_EQ(Real("buffer_copy", {b, 4, 3, copy, 1}), 0);
    EXPECT_EQ(Real("buffer_get_size", {copy}), 4);
    EXPECT_EQ(Real("buffer_crc32", {copy, 0, -1}), 3328342933.0);
    // A size of 0 is taken literally and digests no bytes, unlike the -1 in the calls around it,
    // which covers the whole buffer.
    EXPECT_EQ(Text(Call("buffer_md5", {copy, 0, 0})), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Text(Call("buffer_sha1", {copy, 0, -1})), "276e8824c88e117571aa19e570895b56ecbd3507");
    EXPECT_EQ(Text(Call("buffer_base64_encode", {copy, 0, -1})), "AAEBAA==");
}

TEST_F(BufferBuiltins, Base64DecodeMakesABufferOnlyWhenSomethingDecodes) {
    ReportCapture capture;
    const double b = RealWith("buffer_base64_decode", {StringValue("aGk=")});
    ASSERT_GE(b, 0);
    EXPECT_EQ(Real("buffer_get_size", {b}), 2);
    EXPECT_EQ(RealWith("buffer_base64_decode", {StringValue("")}), -1);
    EXPECT_EQ(RealWith("buffer_base64_decode", {StringValue("=")}), -1);
    // Decodes to 2 bytes placed at offset 1, so the buffer grows from 2 bytes to 3.
    CallWith("buffer_base64_decode_ext", {RealValue(b), StringValue("AAA="), RealValue(1)});
    EXPECT_EQ(Real("buffer_get_size", {b}), 3);
    EXPECT_TRUE(capture.Lines().empty());
    int32_t highest = 0, capacity = 0;
    // The two decodes that gave -1 made no buffer, and the _ext form wrote into the existing one,
    // so a single buffer is left.
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 1);
}

TEST_F(BufferBuiltins, LoadGivesMinusOneForAMissingFileAndABufferForAnEmptyOne) {
    EXPECT_EQ(RealWith("buffer_load", {StringValue("nowhere.sav")}), -1);
    EXPECT_EQ(console.text, "ERROR!!! :: Failed to open file: nowhere.sav for buffer_load()\n");
    WriteText(game / "empty.bin", "");
    // An empty file is not a failure: the answer is a real handle to a buffer of size 0, while a
    // missing file gives -1 and a console line.
    const double empty = RealWith("buffer_load", {StringValue("empty.bin")});
    ASSERT_GE(empty, 0);
    EXPECT_EQ(Real("buffer_get_size", {empty}), 0);

    WriteText(game / "abc.bin", "abc");
    const double b = NewBuffer(4, buffer_fixed);
    // Loading "abc" at offset 2 of a 4-byte fixed buffer leaves room for "ab", and the "c" is
    // dropped. The partial load then takes 1 byte from file offset 2, the "c", and puts it at
    // buffer offset 0.
    CallWith("buffer_load_ext", {RealValue(b), StringValue("abc.bin"), RealValue(2)});
    CallWith("buffer_load_partial", {RealValue(b), StringValue("abc.bin"), RealValue(2), RealValue(1), RealValue(0)});
    // Byte 1 was not written and is still 0, so both strings are built with an explicit length of
    // 4. Without it they would end at that byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(int32_t(b))->data), 4), std::string("c\0ab", 4));
    // Asks for 9 bytes from offset 2, but 2 are left in the buffer, so the file holds just those.
    CallWith("buffer_save_ext", {RealValue(b), StringValue("part.bin"), RealValue(2), RealValue(9)});
    EXPECT_EQ(ReadText(fs::path(save) / "part.bin"), "ab");
}

TEST_F(BufferBuiltins, DecompressOfBytesThatAreNoStreamLogsAndGivesMinusOne) {
    const double b = NewBuffer(4, buffer_fixed);
    // Fills all 4 bytes, so there is data to inflate. A zlib stream must begin with two bytes that
    // form a multiple of 31, and neither 0x0403 (1027) nor 0x0102 (258) is one, so the header is
    // refused in either byte order.
    Real("buffer_write", {b, buffer_u32, 0x01020304});
    ReportCapture capture;
    EXPECT_EQ(Real("buffer_decompress", {b}), -1);
    EXPECT_TRUE(capture.Lines().empty());
    // The inflate error goes to the console as a plain line without the error prefix, which is why
    // the capture above stays empty.
    EXPECT_EQ(console.text, "inflate failed with error:-3 incorrect header check\n");
}

// Stands in for the graphics layer's vertex buffers: 0 holds three vertices of 4 bytes, 1 is
// frozen, 2 has no vertices, 3 has a format that is not registered.
bool FakeVertexBuffer(int32_t index, VertexBufferView* view) {
    // Static because the view handed back points straight at these bytes, which must outlive the
    // call.
    static const uint8_t kBytes[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    // Refusing other indexes is what makes vertex buffer 9 in the cases below a missing one.
    if (index < 0 || index > 3) return false;
    *view = {kBytes, index == 2 ? 0 : 3, 4, index == 1, true, index != 3};
    return true;
}

TEST_F(BufferBuiltins, VertexBuffersAreCheckedInOrderAndCopiedWhole) {
    // The services are global, so the previous set is kept and put back at the end for the tests
    // that follow.
    const BufferGraphicsServices previous = g_BufferGraphics;
    g_BufferGraphics.vertexBuffer = FakeVertexBuffer;
    const double destination = NewBuffer(0, buffer_grow);
    struct Case {
        const char* name;
        std::vector<double> args;
        std::string report;
    };
    // Start vertices count from 0, so with three vertices a start of 3 is the first one out of
    // range. The frozen and the unregistered buffer both hold three vertices, so neither is
    // refused for being empty.
    const Case cases[] = {
        {"buffer_create_from_vertex_buffer", {1, 0, 1},
         "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer", {2, 0, 1},
         "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {0, 0, 0}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer", {0, 7, 1},
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        {"buffer_create_from_vertex_buffer_ext", {9, 0, 1, 0, 1},
         "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer_ext", {0, 0, 1, 0, 0},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {0, 0, 1, 3, 1},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_create_from_vertex_buffer_ext", {3, 0, 1, 0, 1},
         "buffer_create_from_vertex_buffer_ext: vertex format is invalid."},
        {"buffer_copy_from_vertex_buffer", {9, 0, 1, destination, 0},
         "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
        {"buffer_copy_from_vertex_buffer", {1, 0, 1, destination, 0},
         "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {0, 0, 1, 9, 0},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        CallReals(c.name, c.args);
        std::vector<std::string> expected = {"ERROR!!! :: " + c.report + "\n"};
        // Only the row with type 7 has a 7 in this place. It gives two reports: the unknown type
        // from creating the buffer, then the builtin's own line saying that this failed.
        if (c.args[1] == 7) expected.push_back("ERROR!!! :: buffer_create_from_vertex_buffer: Error occurred created buffer\n");
        EXPECT_EQ(capture.Lines(), expected) << c.report;
    }

    const double whole = Real("buffer_create_from_vertex_buffer", {0, buffer_fixed, 1});
    ASSERT_GE(whole, 0);
    EXPECT_EQ(Real("buffer_get_size", {whole}), 12);
    EXPECT_EQ(Buffer_Get(int32_t(whole))->usedSize, 12);
    // Starts at vertex 1 and asks for 5, but 2 remain, so 2 * 4 = 8 bytes are copied.
    const double part = Real("buffer_create_from_vertex_buffer_ext", {0, buffer_fixed, 1, 1, 5});
    EXPECT_EQ(std::vector<uint8_t>(Buffer_Get(int32_t(part))->data, Buffer_Get(int32_t(part))->data + 8),
              (std::vector<uint8_t>{2, 2, 2, 2, 3, 3, 3, 3}))
        << "the count is cut to the vertices after the start";
    // Copies vertex 2, the bytes 3, 3, 3, 3, to offset 1 of the empty grow buffer. It grows to
    // fit, and byte 0 is left at 0.
    Call("buffer_copy_from_vertex_buffer", {0, 2, 1, destination, 1});
    EXPECT_EQ(std::vector<uint8_t>(Buffer_Get(int32_t(destination))->data, Buffer_Get(int32_t(destination))->data + 5),
              (std::vector<uint8_t>{0, 3, 3, 3, 3}));
    g_BufferGraphics = previous;
}

}  // namespace
