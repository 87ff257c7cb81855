/*
 * Calls the asynchronous save, load and group builtins by name and checks the files, the buffers
 * and the events they lead to. A test starts work through the fixture's helpers, keeps the id it
 * gets back, and then lets pump.Run() do the queued work on the test's own thread. Inside an open
 * group the single calls answer -1, and the id comes from the call that ends the group. The
 * expected events pair that id with status 1 for success or 0 for failure. The open group is
 * global state, so a test that leaves one open has to reset it before beginning another.
 */
#include "data/buffers/AsyncSaveLoad.h"
#include "data/buffers/AsyncSaveLoadBuiltins.h"
#include "data/buffers/Buffer_Standard.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSaveAllowList.h"
#include "data/files/SandboxPath.h"

#include "data/AsyncBuiltinCalls.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kError = "ERROR!!! :: ";

class AsyncSaveLoad : public AsyncBuiltinCalls {
protected:
    AsyncSaveLoad() : AsyncBuiltinCalls(AsyncSaveLoad_Builtins()) {}

    // The defaults ask for everything from the start up to the end of the used bytes. An answer
    // that is not a real comes back as -999, so it cannot pass for the -1 that a grouped call
    // gives.
    double SaveAsync(int32_t buffer, const char* name, int offset = 0, int size = -1) {
        return RealWith("buffer_save_async", {RealValue(buffer), StringValue(name), RealValue(offset), RealValue(size)});
    }
    double LoadAsync(int32_t buffer, const char* name, int offset = 0, int size = -1) {
        return RealWith("buffer_load_async", {RealValue(buffer), StringValue(name), RealValue(offset), RealValue(size)});
    }
    // Drops the builtin's answer: a refused name shows only in the report and in
    // Buffer_IsGroupOpen.
    void Begin(const char* name) { CallWith("buffer_async_group_begin", {StringValue(name)}); }
    double End() { return Real("buffer_async_group_end", {}); }
    const RValue& CallWith(const char* name, CallArgs&& args) { return Call(name, args.values); }

    // A buffer of the type holding the text, all of it used.
    static int32_t BufferWith(const std::string& text, int type = buffer_grow, int size = -1) {
        // A size larger than the text leaves an unused tail: "abcdef" with size 12 gives 6 used
        // bytes and 6 unused ones.
        const int32_t buffer = Buffer_Create(size < 0 ? int(text.size()) : size, type, 1);
        EXPECT_EQ(Buffer_WriteArray(buffer, reinterpret_cast<const uint8_t*>(text.data()), int(text.size())), 0);
        return buffer;
    }
    static std::string Contents(int32_t buffer) {
        // Copies the whole size and not just the used bytes, so zeros that were never written show
        // up in the comparisons.
        const IBuffer* b = Buffer_Get(buffer);
        return b ? std::string(reinterpret_cast<const char*>(b->data), size_t(b->size)) : "(none)";
    }
};

TEST_F(AsyncSaveLoad, AnUngroupedSaveLandsInTheDefaultFolderWhereOnlyAnAsyncLoadLooks) {
    const int32_t source = BufferWith("hello");
    const double saveId = SaveAsync(source, "a.sav");
    ASSERT_GE(saveId, 0);
    EXPECT_FALSE(fs::exists(save + "default/a.sav")) << "the file is written by the async pass";
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(saveId), 1}}));
    EXPECT_EQ(ReadText(save + "default/a.sav"), "hello");

    const int32_t target = Buffer_Create(0, buffer_grow, 1);
    const double loadId = LoadAsync(target, "a.sav");
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(loadId), 1}}));
    EXPECT_EQ(Contents(target), "hello");
    Buffer_Standard plain(0, buffer_grow, 1);
    EXPECT_FALSE(plain.Load("a.sav", 0, -1, 0)) << "buffer_load does not look into the default folder";
}

TEST_F(AsyncSaveLoad, AGroupWritesEveryFileIntoItsFolderUnderOneId) {
    Begin("game1");
    // A grouped save is only noted, hence -1 instead of an id. Ending the group turns both notes
    // into one request, so two files give a single event.
    EXPECT_EQ(SaveAsync(BufferWith("one"), "1.sav"), -1);
    EXPECT_EQ(SaveAsync(BufferWith("two"), "2.sav"), -1);
    const double id = End();
    ASSERT_GE(id, 0);
    EXPECT_FALSE(Buffer_IsGroupOpen());
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 1}}));
    EXPECT_EQ(ReadText(save + "game1/1.sav"), "one");
    EXPECT_EQ(ReadText(save + "game1/2.sav"), "two");
}

TEST_F(AsyncSaveLoad, GroupMisuseIsReported) {
    // Each row runs its calls in order. Only the report of the last call is compared, though every
    // call has to answer -1.
    struct Case {
        const char* what;
        std::vector<std::string> calls;  // "begin NAME", "end", "save", "load"
        std::string report;              // of the last call
        bool openAfter;
    };
    // The second-group row relies on the row above it: ending an empty group fails and leaves it
    // open, so "begin f" meets the open group e.
    const Case cases[] = {
        {"an end without a group", {"end"}, "no matching buffer_group_begin", false},
        {"an empty group stays open", {"begin e", "end"}, "no content in group to save", true},
        {"a second group while one is open", {"begin e", "end", "begin f"}, "only one buffer group at a time", true},
        {"a load after a save", {"begin m", "save", "load"}, "mixing async save and loads in the same group", true},
        {"a name with a space", {"begin a b"}, "Group name should not contain whitespace or slash characters.", false},
        {"a name with a slash", {"begin a/b"}, "Group name should not contain whitespace or slash characters.", false},
        {"a name with a backslash", {"begin a\\b"}, "Group name should not contain whitespace or slash characters.",
         false},
        {"a name with a tab", {"begin a\tb"}, "Group name should not contain whitespace or slash characters.", false},
        {"a name that leaves the save area", {"begin .."}, "Group name should name a folder inside the save area.",
         false},
    };
    for (const Case& c : cases) {
        // Some rows end with their group still open. Without this reset the next row's begin would
        // be refused as a second group.
        Buffer_ResetGroup();
        ReportCapture capture;
        for (const std::string& call : c.calls) {
            // Only the first space separates the word from the name: "begin a b" passes "a b" on.
            // Begin gives no answer, so the -1 set below stands for it.
            if (call.rfind("begin ", 0) == 0) Begin(call.substr(6).c_str());
            double answer = -1;
            if (call == "end") answer = End();
            if (call == "save") answer = SaveAsync(BufferWith("x"), "x.sav");
            if (call == "load") answer = LoadAsync(BufferWith("x"), "x.sav");
            EXPECT_EQ(answer, -1) << c.what << ": " << call;
        }
        ASSERT_FALSE(capture.Lines().empty()) << c.what;
        EXPECT_EQ(capture.Lines().back(), kError + c.report + "\n") << c.what;
        EXPECT_EQ(Buffer_IsGroupOpen(), c.openAfter) << c.what;
    }
    // The mixed row had a save accepted into its group. That group was reset and never ended, so
    // the pump must find no request for it.
    Buffer_ResetGroup();
    EXPECT_TRUE(pump.Run().empty()) << "no misuse starts a request";
    EXPECT_TRUE(!fs::exists(save) || CountEntries(save) == 0) << "nothing was written";
}

TEST_F(AsyncSaveLoad, AGroupLoadMixingTheGamesFilesWithSavedOnesIsRefusedAndLetsItsBuffersGo) {
    // The first file exists only in the game's folder and the second only in the save area's
    // folder for group g, so the two loads come from different places.
    WriteText(game / "bundle.dat", "game");
    fs::create_directories(save + "g");
    WriteText(save + "g/saved.dat", "saved");
    const int32_t first = Buffer_Create(0, buffer_grow, 1);
    const int32_t second = Buffer_Create(0, buffer_grow, 1);
    {
        ReportCapture capture;
        Begin("g");
        EXPECT_EQ(LoadAsync(first, "bundle.dat"), -1);
        EXPECT_EQ(LoadAsync(second, "saved.dat"), -1);
        // The mix is noticed when the group ends: the two loads before it add no report, as the
        // capture holds exactly one line. Unlike an empty group, this one is closed by the
        // failure.
        EXPECT_EQ(End(), -1);
        EXPECT_EQ(capture.Lines(),
                  std::vector<std::string>{kError + "Do not mix buffer loads from bundle and savedata in one group.\n"});
    }
    EXPECT_FALSE(Buffer_IsGroupOpen());
    // An answer of 0 means the buffer could be deleted, so the refused group no longer holds it.
    EXPECT_EQ(Buffer_DeleteUnlessInUse(first), 0);
    EXPECT_EQ(Buffer_DeleteUnlessInUse(second), 0);

    const int32_t alone = Buffer_Create(0, buffer_grow, 1);
    Begin("g");
    EXPECT_EQ(LoadAsync(alone, "bundle.dat"), -1);
    const double id = End();
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 1}})) << "one file of the game's is fine";
    EXPECT_EQ(Contents(alone), "game");
}

TEST_F(AsyncSaveLoad, ALoadPoursTheFileByTheBuffersKind) {
    WriteText(game / "ten.bin", "0123456789");
    struct Case {
        const char* what;
        int type;
        std::string expected;
    };
    // Ten bytes are poured in at offset 4 of a 6-byte buffer. The fixed one has room for 6 - 4 = 2
    // of them, "01"; the grow one ends at 4 + 10 = 14 bytes. The first four bytes stay zero in
    // both.
    const Case cases[] = {
        {"a fixed buffer clips at its end", buffer_fixed, std::string(4, '\0') + "01"},
        {"a grow buffer grows to fit", buffer_grow, std::string(4, '\0') + "0123456789"},
    };
    for (const Case& c : cases) {
        const int32_t buffer = Buffer_Create(6, c.type, 1);
        const double id = LoadAsync(buffer, "ten.bin", 4, 10);
        EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 1}})) << c.what;
        EXPECT_EQ(Contents(buffer), c.expected) << c.what;
    }
}

TEST_F(AsyncSaveLoad, AMissingFileFailsTheLoadAndLeavesTheBufferAlone) {
    const int32_t buffer = BufferWith("keep");
    const double id = LoadAsync(buffer, "missing.sav");
    // The pending load counts as one use of the buffer. A failed load has to give that use back
    // too, or the buffer could never be deleted through Buffer_DeleteUnlessInUse.
    EXPECT_EQ(Buffer_Get(buffer)->inUseCount, 1) << "held while the load is pending";
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 0}}));
    EXPECT_EQ(Contents(buffer), "keep");
    EXPECT_EQ(Buffer_DeleteUnlessInUse(buffer), 0) << "let go when the load ended";
}

TEST_F(AsyncSaveLoad, ASaveTakesItsRangeFromTheUsedBytes) {
    struct Case {
        const char* what;
        int offset, size;
        std::string expected;
    };
    const Case cases[] = {
        {"a negative size saves up to the end", 2, -1, "cdef"},
        {"a size past the end is cut there", 2, 100, "cdef"},
        {"a negative offset starts at 0", -5, 3, "abc"},
        {"unused bytes are not saved", 0, 20, "abcdef"},
    };
    // Six of the twelve bytes are used, and ranges are cut at 6: offset 2 with size 100 leaves 4
    // bytes, "cdef". A negative offset moves to 0 without shortening the size, so -5 with 3 gives
    // "abc". The rows share one file, so "abc" after "cdef" also shows that a shorter save leaves
    // no old tail.
    const int32_t buffer = BufferWith("abcdef", buffer_fixed, 12);
    for (const Case& c : cases) {
        const double id = SaveAsync(buffer, "range.sav", c.offset, c.size);
        EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 1}})) << c.what;
        EXPECT_EQ(ReadText(save + "default/range.sav"), c.expected) << c.what;
    }
}

TEST_F(AsyncSaveLoad, OptionsAreKeptButNoneOpensTheSandbox) {
    // Kept to show at the end that the head of the list is still the same entry after temprloc was
    // given a path.
    const LoadSaveAllowEntry* before = LoadSave_WriteAllowList()->head.load();
    struct Case {
        const char* option;
        const char* text;  // the value, when a text
        double expected;
    };
    // The console holds a line for nope alone, so temprloc and accountindex are known options
    // although they answer 0 like an unknown one.
    const Case cases[] = {
        {"temprloc", outside.c_str(), 0}, {"subtitle", "Slot 1", 1}, {"showdialog", nullptr, 1},
        {"accountindex", nullptr, 0},     {"nope", nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RealWith("buffer_async_group_option",
                           {StringValue(c.option), c.text ? StringValue(c.text) : RealValue(1)}),
                  c.expected)
            << c.option;
    }
    EXPECT_EQ(RealWith("buffer_async_group_option", {RealValue(5), RealValue(1)}), 0) << "an option without text";
    EXPECT_EQ(LoadSave_WriteAllowList()->head.load(), before) << "temprloc allowed nothing";
    EXPECT_EQ(console.text, "unknown option nope passed to F_BUFFER_Async_Group_Option\n");
}

TEST_F(AsyncSaveLoad, ABufferFreedWhileItsLoadIsPendingReceivesNothingNorDoesItsSuccessor) {
    WriteText(game / "data.bin", "data");
    const int32_t buffer = Buffer_Create(4, buffer_fixed, 1);
    const double id = LoadAsync(buffer, "data.bin");
    Buffer_Free(buffer);
    const int32_t successor = Buffer_Create(4, buffer_fixed, 1);
    // The rest proves nothing unless the new buffer has the old handle, so a different slot stops
    // the test here.
    ASSERT_EQ(successor, buffer) << "the freed slot is taken again";
    // The event still reports success: losing the target buffer does not count as a failed load.
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 1}}));
    EXPECT_EQ(Contents(successor), std::string(4, '\0'));
    EXPECT_EQ(Buffer_Get(successor)->inUseCount, 0) << "the successor was never held";
}

TEST_F(AsyncSaveLoad, AGroupComesBackFromWhereItWasSavedWhenTheWorkingFolderHoldsTheSaveArea) {
    // Puts the save area beneath the working folder, so that a saved file's path lies inside both.
    // The assertion below checks that this arrangement really holds.
    fs::current_path(root / "home");
    ASSERT_TRUE(SandboxPath_IsInside(save, fs::current_path().string()));
    Begin("slot");
    SaveAsync(BufferWith("progress"), "p.sav");
    const double saved = End();
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(saved), 1}}));
    EXPECT_EQ(ReadText(save + "slot/p.sav"), "progress");

    // The same group name leads the load back to the folder slot, where the save put the file.
    const int32_t target = Buffer_Create(0, buffer_grow, 1);
    Begin("slot");
    LoadAsync(target, "p.sav");
    const double loaded = End();
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(loaded), 1}}));
    EXPECT_EQ(Contents(target), "progress");
}

}  // namespace
