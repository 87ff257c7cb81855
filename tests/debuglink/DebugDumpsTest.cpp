/*
 * Logs a test client in to a running game and checks the binary replies to its requests for data
 * structures, buffers, arrays and frame information, and to its writes into structures. The
 * fixture fills the game with structures of known size, Exchange sends a command and returns its
 * reply, and a PayloadReader walks that reply. Fields must be read in exactly the order they were
 * sent, so many tests finish by checking that no bytes are left. The last test has the client ask
 * while a modal dialog holds the main thread.
 */
#include "debuglink/DebugLinkFixture.h"

#include "core/services/Dialogs.h"
#include "debug/link/DebugLink.h"

namespace debuglink {
namespace {

using debugger::PayloadReader;
using debugger::PayloadWriter;
using harness::Value;

// Skips a value of the reply: its kind word and what that kind carries.
void SkipValue(PayloadReader& in) {
    // The top four bits are not part of the kind. A kind without a case here carries nothing after
    // its kind word; a wrong length would shift every later read.
    switch (in.U32() & 0x0FFFFFFF) {
    case 0:
    case 13: in.F64(); break;
    case 1: in.String(); break;
    case 2:
    case 3:
    case 10:
    case 15: in.U64(); break;
    case 6:
        in.U64();
        in.S32();
        break;
    case 7: in.S32(); break;
    default: break;
    }
}

class DebugDumpsTest : public DebugLinkTest {
protected:
    void SetUp() override {
        DebugLinkTest::SetUp();
        client_ = LogIn();
        list_ = uint32_t(game_.call("ds_list_create").Number());
        for (int i = 0; i < 60; ++i) game_.call("ds_list_add", {Value::Of(list_), Value::Of(i)});
        // The two grids lie on either side of the limit for sending a grid whole: 20 * 20 = 400
        // cells are sent, 21 * 20 = 420 are not.
        grid20_ = uint32_t(game_.call("ds_grid_create", {Value::Of(20), Value::Of(20)}).Number());
        grid21_ = uint32_t(game_.call("ds_grid_create", {Value::Of(21), Value::Of(20)}).Number());
        // 3000 bytes make two full pages of 1024 and a last one of 952.
        buffer_ = uint32_t(game_.call("buffer_create", {Value::Of(3000), Value::Of(0), Value::Of(1)}).Number());
        queue_ = uint32_t(game_.call("ds_queue_create").Number());
        game_.call("ds_queue_enqueue", {Value::Of(queue_), Value::Of(5)});
    }

    std::unique_ptr<debugger::TestClient> client_;
    uint32_t list_ = 0, grid20_ = 0, grid21_ = 0, buffer_ = 0, queue_ = 0;
};

TEST_F(DebugDumpsTest, StructureRangesArePaged) {
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t id;
        int32_t start;
        uint32_t size;   // list: its size; grid: its width
        int32_t count;   // list: n values; grid: c columns
    };
    // A start of -1 asks for the whole structure, and a count of 0 answers that it is too large
    // for that. From a given start a list sends at most 50 values: 60 - 20 = 40 are sent in full,
    // while 60 - 0 is cut to 50. Past the end the count goes negative, 60 - 70 = -10, and no
    // values follow.
    const Case cases[] = {
        {"a long list whole", 0, list_, -1, 60, 0},
        {"a list from 20", 0, list_, 20, 60, 40},
        {"a list from 0", 0, list_, 0, 60, 50},
        {"a list past its end", 0, list_, 70, 60, -10},
        {"a small grid whole", 5, grid20_, -1, 20, 20},
        {"a large grid whole", 5, grid21_, -1, 21, 0},
        {"a grid column", 5, grid20_, 3, 20, 1},
        {"a grid column past the width", 5, grid20_, 1000, 20, 0},
    };
    for (const Case& ds : cases) {
        SCOPED_TRACE(ds.name);
        const auto reply = Exchange(*client_, 13, PayloadWriter().U32(1).U32(ds.kind).U32(ds.id).S32(ds.start).bytes());
        ASSERT_TRUE(reply);
        PayloadReader in(reply->payload);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U32(), ds.kind);
        EXPECT_EQ(in.U32(), ds.id);
        // The request for the whole, -1, comes back as start 0.
        EXPECT_EQ(in.U32(), uint32_t(std::max(ds.start, 0)));
        EXPECT_EQ(in.U32(), ds.size);
        if (ds.kind == 5) {
            EXPECT_EQ(in.U32(), 20u) << "height";
            EXPECT_EQ(in.S32(), ds.count);
            // A grid's count is in columns, each 20 cells high, so a single column carries 20
            // values.
            for (int32_t v = 0; v < ds.count * 20; ++v) SkipValue(in);
        } else {
            EXPECT_EQ(in.S32(), ds.count);
            for (int32_t v = 0; v < ds.count; ++v) SkipValue(in);
        }
        EXPECT_FALSE(in.overrun());
        EXPECT_EQ(in.left(), 0u);
    }
}

TEST_F(DebugDumpsTest, BufferPagesStayInsideTheBuffer) {
    struct Case {
        const char* name;
        uint32_t kilobyte;
        uint32_t start, count;
    };
    // A page past the end becomes the last page, from 2048 with 3000 - 2048 = 952 bytes. Page
    // 0x400000 starts at 0x400000 * 1024 = 2^32, which in 32 bits is 0 and would wrongly give the
    // first page.
    const Case cases[] = {
        {"the first page", 0, 0, 1024},
        {"a page past the end", 5, 2048, 952},
        {"a page that would wrap in 32 bits", 0xFFFFFFFFu, 2048, 952},
        {"a page that wraps to 0 at 4 MiB in 32 bits", 0x400000u, 2048, 952},
    };
    for (const Case& page : cases) {
        SCOPED_TRACE(page.name);
        const auto reply = Exchange(*client_, 16, PayloadWriter().S32(1).S32(int32_t(buffer_)).U32(page.kilobyte).bytes());
        ASSERT_TRUE(reply);
        PayloadReader in(reply->payload);
        EXPECT_EQ(in.U32(), 1u);
        EXPECT_EQ(in.U32(), buffer_);
        EXPECT_EQ(in.U32(), 3000u);
        in.Skip(12);
        EXPECT_EQ(in.U32(), page.start);
        EXPECT_EQ(in.U32(), page.count);
        EXPECT_EQ(in.left(), page.count);
    }
    const auto missing = Exchange(*client_, 16, PayloadWriter().S32(1).S32(999).U32(0).bytes());
    ASSERT_TRUE(missing);
    PayloadReader in(missing->payload);
    in.Skip(8);
    // For an id that names no buffer, the size word has all its bits set.
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu);
}

TEST_F(DebugDumpsTest, DataStructureValuesAreWrittenOnlyInside) {
    struct Case {
        const char* name;
        uint32_t kind, id, index, row;
        uint32_t written;
    };
    // Each limit is tried from both sides: element 59 is the last of 60, and cell 19, 19 the last
    // of a 20 by 20 grid. Index 0x80000000 would pass a signed check that only looked at the upper
    // limit.
    const Case cases[] = {
        {"the queue's head", 3, queue_, 0, 0, 1},
        {"one past the queue's tail", 3, queue_, 1, 0, 0},
        {"a list element", 0, list_, 59, 0, 1},
        {"past the list", 0, list_, 60, 0, 0},
        {"a grid cell", 5, grid20_, 19, 19, 1},
        {"a grid row past the height", 5, grid20_, 0, 20, 0},
        {"an index that is negative as s32", 0, list_, 0x80000000u, 0, 0},
        {"a missing structure", 0, 12345, 0, 0, 0},
        {"an unknown kind", 9, list_, 0, 0, 0},
    };
    for (const Case& write : cases) {
        SCOPED_TRACE(write.name);
        // The value follows the four address words as a kind and its data: kind 0 with a double
        // here, kind 1 with text further down.
        const auto reply = Exchange(
            *client_, 17, PayloadWriter().U32(write.kind).U32(write.id).U32(write.index).U32(write.row).U32(0).F64(7.5).bytes());
        ASSERT_TRUE(reply);
        PayloadReader in(reply->payload);
        EXPECT_EQ(in.U32(), write.written);
    }
    // The queue held only 5, so its head shows that the accepted write reached the game.
    EXPECT_EQ(game_.call("ds_queue_head", {Value::Of(queue_)}).Number(), 7.5);
    const auto text = Exchange(*client_, 17, PayloadWriter().U32(0).U32(list_).U32(0).U32(0).U32(1).Blob("set").bytes());
    ASSERT_TRUE(text);
    EXPECT_EQ(game_.call("ds_list_find_value", {Value::Of(list_), Value::Of(0)}).Text(), "set");
}

// While the game runs the frame information is the short one: globals, structure counts and
// the instance list.
TEST_F(DebugDumpsTest, RunningFrameInformationListsInstancesAndStructures) {
    const auto frame = Exchange(*client_, 11, PayloadWriter().S32(0x09).bytes());
    ASSERT_TRUE(frame);
    PayloadReader in(frame->payload);
    EXPECT_EQ(in.U32(), 0u) << "running";
    EXPECT_EQ(in.U32(), 1u) << "one global";
    in.S32();
    SkipValue(in);
    const uint32_t lists = in.U32();
    EXPECT_GE(lists, 1u);
    // Four counts lie between the lists, kind 0, and the grids, kind 5.
    in.Skip(4 * 4);
    EXPECT_GE(in.U32(), 2u) << "grids";
    EXPECT_EQ(in.U32(), 1u) << "one instance";
    EXPECT_EQ(in.U32(), 100001u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.left(), 0u);
}

// An array the globals sent can be read back by its address while the connection lasts.
TEST_F(DebugDumpsTest, ArraysSentAreReadByTheirAddress) {
    // After this command the frame information starts with 1, where the running game gives 0.
    client_->Send(3);
    const auto frame = Exchange(*client_, 11, PayloadWriter().S32(0x08).bytes());
    ASSERT_TRUE(frame);
    PayloadReader in(frame->payload);
    EXPECT_EQ(in.U32(), 1u);
    in.Skip(12);
    EXPECT_EQ(in.U64(), ~uint64_t(0)) << "no code runs";
    uint64_t array = 0;
    // The overrun check ends the loop if the count claims more globals than the payload holds.
    // Only arrays are expected, so any other kind stops it before its unread value can be taken
    // for the next global.
    for (uint32_t n = in.U32(), i = 0; i < n && !in.overrun(); ++i) {
        in.S32();
        const uint32_t kind = in.U32();
        if (kind == 2) {
            array = in.U64();
        } else {
            ADD_FAILURE() << "a global of kind " << kind;
            break;
        }
    }
    ASSERT_NE(array, 0u);
    const auto arrays = Exchange(*client_, 12, PayloadWriter().U32(1).U64(array).S32(0).bytes());
    ASSERT_TRUE(arrays);
    PayloadReader elements(arrays->payload);
    EXPECT_EQ(elements.U32(), 1u);
    EXPECT_EQ(elements.U64(), array);
    const uint32_t n = elements.U32();
    EXPECT_EQ(elements.U32(), 0u);
    EXPECT_EQ(elements.U32(), n);
    ASSERT_EQ(n, 2u);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = elements.U32();
        // Both elements are the number 7, sent either as a 32-bit integer (kind 7) or as a double
        // (kind 0).
        if (kind == 7) {
            EXPECT_EQ(elements.S32(), 7);
        } else {
            EXPECT_EQ(kind, 0u);
            EXPECT_EQ(elements.F64(), 7.0);
        }
    }
    EXPECT_EQ(elements.left(), 0u);
}

TEST_F(DebugDumpsTest, DebugSymbolsWithoutAFileAreAnEmptyPacket) {
    client_->Send(21);
    std::optional<debugger::Reply> reply;
    RunFrameWhile([&] { reply = client_->ReadReply(); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size, 12u);
    EXPECT_EQ(reply->command, 0u);
}

TEST_F(DebugDumpsTest, ModalDialogKeepsTheLinkAnswering) {
    // The replacement dialog captures nothing and reaches the client and the reply through
    // statics. They outlive the test, so both are set afresh on each run.
    static debugger::TestClient* s_client = nullptr;
    static std::optional<debugger::Reply> s_status;
    s_client = client_.get();
    s_status.reset();
    const DialogService saved = Dialog_Service;
    Dialog_Service.runModal = [](const platform::DialogContent&, const platform::DialogProcedure&) -> int32_t {
        // The main thread is held here: only the service thread can answer.
        s_client->Send(1, PayloadWriter().U32(31).S32(2).bytes());
        s_status = s_client->ReadReply();
        return 0;
    };
    game_.call("show_question", {Value::Of(std::string("Go on?"))});
    // Restored before the first assertion that can leave the test, so a failure cannot pass the
    // replacement on to later tests.
    Dialog_Service = saved;
    ASSERT_TRUE(s_status);
    PayloadReader in(s_status->payload);
    in.U32();
    EXPECT_EQ(in.U32(), 31u) << "the echo of the request sent during the dialog";
    // Steps over a list of words whose length comes first, and then 16 more bytes.
    in.Skip(size_t(in.U32()) * 4 + 4 + 4 + 8);
    ASSERT_EQ(in.U16(), 1u);
    EXPECT_EQ(in.U16(), 1u) << "category";
    in.U32();
    // Size minus what is left is the offset of the first unread byte; the text is read from there
    // up to its zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s_status->payload.data() + s_status->payload.size() - in.left())),
              "Show modal dialog");
    EXPECT_FALSE(Debug_ServiceThreadRunning()) << "the service thread ends with the dialog";
}

}  // namespace
}  // namespace debuglink
