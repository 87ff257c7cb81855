// The demo's cloud files screen against the service stand-in: writing, copying, reading and
// deleting the demo's cloud file, the status panel's lines, and names that would leave the store's
// folder.
#include "SteamDemoFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace steamdemo;
using harness::Value;

constexpr int kStorageRoom = 147;
constexpr const char* kCloudFile = "STEAM_REMOTESTORAGE_FILE.txt";

class SteamCloudTest : public Fixture {
protected:
    void ToStorage() {
        EnterDemo();
        Goto(kStorageRoom);
    }
    // Ends with a slash, so a cloud file's name can be appended directly.
    std::string Folder() { return game_->saveArea() + "steamworks_cloud/"; }
    // A file that can't be opened reads as an empty string, the same as an empty file. Tests that
    // care about the difference also ask the file system whether the file exists.
    std::string FileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    double Call(const char* function, std::initializer_list<Value> args) { return game_->call(function, args).Number(); }
    // The length handed over is the text's own, without its terminator. The assertion is fatal
    // only to this helper: after a failed write the calling test goes on, with the failure
    // recorded.
    void Put(const char* name, const char* text) {
        ASSERT_EQ(Call("steam_file_write", {Value::Of(name), Value::Of(text), Value::Of(double(std::strlen(text)))}), 1);
    }
    // The count is asserted first, because the loop indexes both lists by the expected length.
    // Each top may be off by up to 6 pixels, well under the 20 between the panel's lines.
    void ExpectLines(const std::vector<CapturedBatch>& drawn, const std::vector<float>& tops) {
        const std::vector<float> drawnTops = LineTops(drawn);
        ASSERT_EQ(drawnTops.size(), tops.size());
        for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(drawnTops[line], tops[line], 6) << line;
    }
    // The functions of the cloud calls made since the mark.
    std::vector<std::string> FileCallsSince(size_t mark) {
        // The mark is an earlier size of the whole log, taken with Calls().size(), and not a count
        // of file calls. The prefix drops the controller's steam_update calls.
        std::vector<std::string> functions;
        const std::vector<LoggedCall> calls = Calls();
        for (size_t i = mark; i < calls.size(); ++i) {
            if (calls[i].function.starts_with("steam_file_")) functions.push_back(calls[i].function);
        }
        return functions;
    }
};

TEST_F(SteamCloudTest, WriteStoresTheTextAndSharesItWhileItIsNotPersisted) {
    Boot();
    ToStorage();
    const int write = Only("Obj_Steam_File_Write");
    EXPECT_EQ(game_->var(write, "text").Text(), "Write");
    EXPECT_EQ(game_->var(write, "targetRoom").Number(), -4);
    // No frame runs between this mark and the check of the calls, so the list holds the button's
    // own calls and none made by a frame's drawing.
    const size_t mark = Calls().size();
    Perform(write, 7);
    EXPECT_EQ(FileCallsSince(mark), (std::vector<std::string>{"steam_file_write", "steam_file_persisted", "steam_file_share"}));
    EXPECT_EQ(Calls("steam_file_write").back().arguments, R"(["STEAM_REMOTESTORAGE_FILE.txt","HELLO WORLD",11.0])");
    EXPECT_EQ(FileText(Folder() + kCloudFile), "HELLO WORLD");
    EXPECT_EQ(Call("steam_file_size", {Value::Of(kCloudFile)}), 11);
    EXPECT_EQ(Call("steam_file_persisted", {Value::Of(kCloudFile)}), 1) << "shared, so persisted";

    // A plain write is persisted at the next update.
    Call("steam_file_write", {Value::Of(kCloudFile), Value::Of("x"), Value::Of(1)});
    // Asked before another frame runs, since the controller's steam_update in that frame is what
    // persists the write. Sharing, above, needed no frame.
    EXPECT_EQ(Call("steam_file_persisted", {Value::Of(kCloudFile)}), 0);
    Run(1);
    EXPECT_EQ(Call("steam_file_persisted", {Value::Of(kCloudFile)}), 1);
}

TEST_F(SteamCloudTest, WriteFileLeavesTheLocalFileWhetherOrNotTheCopyIsTaken) {
    // The text is 21 bytes long, so a quota of 20 refuses it by a single byte and 1048576 takes
    // it.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "over the quota" : "within it");
        Boot({}, {{"STEAMWORKS_CLOUD_QUOTA", refused ? "20" : "1048576"}});
        ToStorage();
        Perform(Only("Obj_Steam_File_WriteFromFile"), 7);
        EXPECT_EQ(FileText(game_->saveArea() + "myTextSteamFile.txt"), "HELLO WORLD FROM FILE");
        EXPECT_EQ(Calls("steam_file_write_file").back().arguments, R"(["STEAM_REMOTESTORAGE_FILE.txt","myTextSteamFile.txt"])");
        EXPECT_EQ(Calls("steam_file_write_file").back().result, refused ? 0 : 1);
        // Existence is checked apart from the text, because a missing file also reads as empty in
        // the next line.
        EXPECT_EQ(std::filesystem::exists(Folder() + kCloudFile), !refused);
        EXPECT_EQ(FileText(Folder() + kCloudFile), refused ? "" : "HELLO WORLD FROM FILE");
        // Ends this round's game and unsets the quota before the next Boot. The test framework
        // calls it once more at the end, which does no harm: the game pointer is already null and
        // unsetting an absent variable changes nothing. The frame count is not reset here, so this
        // loop runs no RunTo.
        TearDown();
    }
}

TEST_F(SteamCloudTest, ReadShowsTheTextAndDeleteRemovesTheFile) {
    Boot();
    ToStorage();
    Perform(Only("Obj_Steam_File_Write"), 7);
    Perform(Only("Obj_Steam_File_Read"), 7);
    Run(1);
    EXPECT_EQ(s_messages, std::vector<std::string>{"HELLO WORLD"});
    Perform(Only("Obj_Steam_File_Delete"), 7);
    // The deletion is checked three ways: the call's result, the file on disk and the store's own
    // answer.
    EXPECT_EQ(Calls("steam_file_delete").back().result, 1);
    EXPECT_FALSE(std::filesystem::exists(Folder() + kCloudFile));
    EXPECT_EQ(Call("steam_file_exists", {Value::Of(kCloudFile)}), 0);
    Perform(Only("Obj_Steam_File_Read"), 7);
    Run(1);
    // The messages add up from Boot on, so the first read's text is still there. Reading a missing
    // file still shows a message, with empty text.
    EXPECT_EQ(s_messages, (std::vector<std::string>{"HELLO WORLD", ""})) << "nothing to read";
}

TEST_F(SteamCloudTest, ThePanelsLinesMoveUpByTwoWithoutTheDemoFile) {
    Boot();
    ToStorage();
    // The two lengths, 5 and 3, are the sizes expected from the list below.
    Put("a.sav", "12345");
    Put("b.sav", "123");
    Perform(Only("Obj_Steam_File_Write"), 7);
    // Runs a frame with the three files in place before the screen is compared.
    Run(1);
    const int panel = Only("Obj_Steam_StorageInfo");
    // 20 pixels apart and a line's gap before the list, all inside the 640 x 360 screen.
    ExpectLines(Drawn(panel), {100, 120, 140, 160, 180, 200, 240, 260, 280, 300});
    EXPECT_TRUE(MatchesScreen("game_steam_storage"));

    Perform(Only("Obj_Steam_File_Delete"), 7);
    const size_t mark = Calls().size();
    // The status part shrinks from six lines to four, and the list from four to three: it takes
    // one line more than there are files. The gap before it stays, so it now starts at 200 instead
    // of 240.
    ExpectLines(Drawn(panel), {100, 120, 140, 160, 200, 220, 240});
    // With the file gone the panel asks nothing further about it: one check that it exists, then
    // the list.
    EXPECT_EQ(FileCallsSince(mark), (std::vector<std::string>{"steam_file_exists", "steam_file_get_list"}));
    // Read member by member: a struct's members come out in an order the process's history decides.
    const Value list = game_->call("steam_file_get_list");
    ASSERT_EQ(game_->call("array_length", {list}).Number(), 2);
    // This order is both the order of writing and that of the names, so the test does not tell
    // which of them the list follows.
    const std::pair<const char*, double> kFiles[] = {{"a.sav", 5}, {"b.sav", 3}};
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        const Value record = game_->call("array_get", {list, Value::Of(double(i))});
        EXPECT_EQ(game_->call("variable_struct_get", {record, Value::Of("file_name")}).Text(), kFiles[i].first);
        EXPECT_EQ(game_->call("variable_struct_get", {record, Value::Of("file_size")}).Number(), kFiles[i].second);
    }
}

// Names from scripts stay inside the store's folder: one that would leave it is refused by every
// call and touches no file, inside the save area or out of it.
TEST_F(SteamCloudTest, NamesThatWouldLeaveTheStoresFolderAreRefused) {
    Boot();
    ToStorage();
    Put("kept.sav", "kept");
    // This is the file that "../x" would reach from the store's folder. The temporary stream
    // closes at the end of the statement, so the text is on disk before the calls begin.
    std::ofstream(game_->saveArea() + "x") << "outside";
    const std::string absolute = game_->saveArea() + "absolute.txt";
    std::ofstream(absolute) << "outside";
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("/tmp/x"), absolute,
                                    std::string(".."), std::string(""), std::string("a\\b")}) {
        SCOPED_TRACE(name);
        const Value file = Value::Of(name);
        EXPECT_EQ(Call("steam_file_write", {file, Value::Of("bad"), Value::Of(3)}), 0);
        // The local file "x" does exist, so the refusal can only come from the cloud name.
        EXPECT_EQ(Call("steam_file_write_file", {file, Value::Of("x")}), 0);
        EXPECT_EQ(Call("steam_file_write_file", {Value::Of("copy.sav"), file}), 0) << "as the local file too";
        EXPECT_EQ(Call("steam_file_exists", {file}), 0);
        EXPECT_EQ(Call("steam_file_size", {file}), 0);
        EXPECT_EQ(game_->call("steam_file_read", {file}).Text(), "");
        EXPECT_EQ(Call("steam_file_share", {file}), 0);
        EXPECT_EQ(Call("steam_file_delete", {file}), 0);
    }
    EXPECT_EQ(FileText(game_->saveArea() + "x"), "outside");
    EXPECT_EQ(FileText(absolute), "outside");
    EXPECT_FALSE(std::filesystem::exists("/tmp/x") && FileText("/tmp/x") == "bad");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "copy.sav"));
    std::vector<std::string> names;
    // Listing the whole folder also catches a file stored under an altered name. With one entry
    // expected, the order of the listing doesn't matter.
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"kept.sav"});
    EXPECT_EQ(Call("steam_file_exists", {Value::Of("kept.sav")}), 1);
}

}  // namespace
