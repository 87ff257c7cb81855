/*
 * Checks the table of functions that ExtensionInterface_Fill writes into a TVRunnerInterface,
 * calling them through the table's pointers. The tests concentrate on the edges of the calls:
 * texts that are too long, output buffers that are too small, null names and repeated entries. The
 * save prefix, game directory and allow list are shared by the process, so the tests restore them
 * or compare with a count taken beforehand.
 */
#include "core/BuiltinWorld.h"

#include "core/services/ExtensionInterface.h"
#include "data/files/LoadSaveAllowList.h"
#include "data/files/SavePaths.h"
#include "network/extensions/RunnerInterfaceHost.h"

#include "runtime/ReportCapture.h"

#include <cstring>
#include <string>

namespace {

// Walks the linked list from its head. The callers compare two counts, since the list may already
// hold entries when a test begins.
int AllowEntries(LoadSaveAllowList* list) {
    int count = 0;
    for (auto* e = list->head.load(); e; e = e->next) ++count;
    return count;
}

class ExtensionInterface : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // The table is filled afresh for each test, after the base world is set up.
        ExtensionInterface_Fill(&table_);
    }
    TVRunnerInterface table_;
};

TEST_F(ExtensionInterface, DebugLinesStopAt1023Characters) {
    ReportCapture capture;
    // 2000 characters go in and one line of 1023 comes out: the rest is dropped, not carried into
    // a second line.
    table_.DebugConsoleOutput("%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], std::string(1023, 'x'));
}

// Paths that do not fit come back empty with false, never cut short.
TEST_F(ExtensionInterface, PathsThatDoNotFitComeBackEmpty) {
    const std::string savedPrefix = SavePaths_GetSavePrefix(), savedGame = SavePaths_GetGameDirectory();
    SavePaths_SetSavePrefix("/tmp/extension-save/");
    SavePaths_SetGameDirectory("/tmp/extension-game/");
    char out[512];
    for (auto entry : {table_.BundlePath, table_.SavePath}) {
        // Filling the buffer with 'z' first proves that a refused call itself writes the empty
        // string.
        std::memset(out, 'z', sizeof out);
        EXPECT_FALSE(entry(out, 4, "some_file.txt"));
        EXPECT_STREQ(out, "");
        EXPECT_TRUE(entry(out, int32_t(sizeof out), "some_file.txt"));
        EXPECT_NE(std::string(out).find("some_file.txt"), std::string::npos);
        EXPECT_FALSE(entry(out, int32_t(sizeof out), nullptr));
    }
    SavePaths_SetSavePrefix(savedPrefix);
    SavePaths_SetGameDirectory(savedGame);
}

TEST_F(ExtensionInterface, Base64NeedsRoomForTheWholeText) {
    char out[16] = {};
    // The input is 3 bytes and the encoded text is 4 characters and a zero byte, yet 7 is refused
    // and 8 is the size shown to pass.
    EXPECT_FALSE(table_.Base64Encode("abc", 3, out, 7));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(table_.Base64Encode("abc", 3, out, 8));
    EXPECT_STREQ(out, "YWJj");
}

TEST_F(ExtensionInterface, AllowingAFolderTwiceAddsItOnceAndAddingAddsAlways) {
    LoadSaveAllowList* list = LoadSave_ReadAllowList();
    const int before = AllowEntries(list);
    EXPECT_TRUE(table_.AllowReadDirectory("/tmp/extension-allowed"));
    EXPECT_TRUE(table_.AllowReadDirectory("/tmp/extension-allowed"));
    EXPECT_EQ(AllowEntries(list), before + 1);
    // Unlike AllowReadDirectory, this entry does not look for a duplicate: two calls add two,
    // making before + 3 with the one from above.
    table_.AddReadAllowEntry("/tmp/extension-added", true);
    table_.AddReadAllowEntry("/tmp/extension-added", true);
    EXPECT_EQ(AllowEntries(list), before + 3);
    EXPECT_TRUE(table_.UnderReadableDirectory("/tmp/extension-allowed/file"));
}

TEST_F(ExtensionInterface, StructMemberNamesWithoutRoomStillCount) {
    RValue object;
    Value_InitUnset(&object);
    table_.StructCreate(&object);
    table_.StructAddReal(&object, "speed", 2.5);
    table_.StructAddString(&object, "name", "potion");
    // Goes in as the capacity of the name array and comes out as the number of names written; the
    // return value is the member count either way. So 0 gives 2 and stays 0, while 4 gives 2 and
    // becomes 2.
    int32_t room = 0;
    EXPECT_EQ(table_.StructMemberNames(&object, nullptr, &room), 2);
    EXPECT_EQ(room, 0);
    const char* names[4] = {};
    room = 4;
    EXPECT_EQ(table_.StructMemberNames(&object, names, &room), 2);
    EXPECT_EQ(room, 2);
    EXPECT_EQ(table_.StructFindMember(&object, "speed")->real, 2.5);
    // A struct is not an array, and -1 tells that apart from an empty array's length.
    EXPECT_EQ(table_.ArrayLength(&object), -1);
    Value_Free(&object);
}

}  // namespace
