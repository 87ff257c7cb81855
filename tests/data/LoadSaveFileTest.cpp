/*
 * Checks a file object that keeps its content in memory: opening loads it, reads and writes work
 * at a position, and Close writes it to the save area. OpenFromText gives the same object from a
 * text, and those tests end with Discard, as they have no file to write. The sandbox tests cover
 * open modes and the moment of writing; the others cover line ends, reading at the end and number
 * parsing.
 */
#include "data/files/LoadSaveFile.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReadAll(LoadSaveFile* file) {
    // The end is tested before each read, because ReadChar at the end returns 255 and that would
    // be added to the text.
    std::string text;
    while (!file->IsEof()) text += char(file->ReadChar());
    return text;
}

TEST_F(Sandbox, TextModePassesTheByteOrderMarkAndBinaryModeReadsIt) {
    WriteText(game / "bom.txt", "\xEF\xBB\xBFhi");
    LoadSaveFile* text = LoadSaveFile::Open(BundlePath("bom.txt").c_str(), "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAll(text), "hi");
    LoadSaveFile::Close(text);
    LoadSaveFile* binary = LoadSaveFile::Open(BundlePath("bom.txt").c_str(), "rb");
    EXPECT_EQ(ReadAll(binary), "\xEF\xBB\xBFhi");
    LoadSaveFile::Close(binary);
    EXPECT_EQ(LoadSaveFile::Open(BundlePath("missing.txt").c_str(), "rb"), nullptr) << "reading needs the file";
}

TEST_F(Sandbox, NothingReachesTheDiskBeforeCloseAndThenOnlyTheSaveArea) {
    WriteText(game / "data.bin", std::string(100, 'a'));
    // The path names the game's copy, yet Close writes to the save area, even when nothing was
    // changed.
    LoadSaveFile* file = LoadSaveFile::Open(BundlePath("data.bin").c_str(), "rw");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Tell(), 0);
    LoadSaveFile::Close(file);
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), std::string(100, 'a')) << "written back unchanged";

    file = LoadSaveFile::Open(SavePath("data.bin").c_str(), "rw");
    file->Seek(10, 0);
    file->WriteBytes("b", 1, 1);
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), std::string(100, 'a'));
    LoadSaveFile::Close(file);
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), std::string(10, 'a') + "b" + std::string(89, 'a'));
    EXPECT_EQ(ReadText(game / "data.bin"), std::string(100, 'a')) << "the game's copy stays";

    LoadSaveFile::Close(LoadSaveFile::Open(SavePath("data.bin").c_str(), "w"));
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), "") << "\"w\" starts empty";

    file = LoadSaveFile::Open(SavePath("gap.bin").c_str(), "wb");
    file->Seek(3, 0);
    file->WriteBytes("z", 1, 1);
    LoadSaveFile::Close(file);
    // The length is given because the text begins with zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(ReadText(fs::path(save) / "gap.bin"), std::string("\0\0\0z", 4)) << "a gap is zero bytes";

    WriteText(fs::path(save) / "log.txt", "one\r\n");
    file = LoadSaveFile::Open(SavePath("log.txt").c_str(), "a+");
    EXPECT_EQ(file->Tell(), 5) << "appending starts at the end";
    file->WriteText("two\n");
    LoadSaveFile::Close(file);
    EXPECT_EQ(ReadText(fs::path(save) / "log.txt"), "one\r\ntwo\r\n");
}

TEST(LoadSaveFile, WriteTextEndsLinesWithCarriageReturnAndLineFeed) {
    const std::pair<const char*, std::string> cases[] = {
        {"\n", "\r\n"}, {"\r\n", "\r\n"}, {"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"}, {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        LoadSaveFile* file = LoadSaveFile::OpenFromText("");
        // The result counts the bytes stored, added carriage returns included: "a\nb\r\nc\n" has 7
        // bytes and gives 9. An existing CRLF is not doubled.
        EXPECT_EQ(file->WriteText(text), int(expected.size())) << text;
        file->Seek(0, 0);
        EXPECT_EQ(ReadAll(file), expected);
        LoadSaveFile::Discard(file);
    }
}

TEST(LoadSaveFile, ReadingAtTheEnd) {
    LoadSaveFile* file = LoadSaveFile::OpenFromText("");
    EXPECT_EQ(file->IsEof(), 1);
    EXPECT_EQ(file->IsEoln(), 1);
    EXPECT_EQ(file->ReadChar(), 255);
    EXPECT_EQ(file->Tell(), 1) << "the position moves on past the end";
    char byte;
    EXPECT_EQ(file->ReadBytes(&byte, 1, 1), 0);
    LoadSaveFile::Discard(file);
}

TEST(LoadSaveFile, ReadRealTakesTheLongestNumberAfterWhiteSpace) {
    struct Case {
        const char* text;
        double value;
        int taken;
        int position;  // afterwards
    };
    // White space is skipped even when no number follows, so "  abc" ends at position 2 with
    // nothing taken. In the first case 2 blanks and the 7 characters of -12.5e1 lead to position
    // 9. An exponent without digits is left unread, so "1e" gives 1.
    const Case cases[] = {
        {"  -12.5e1xyz", -125, 7, 9},
        {"\r\n7\r\n", 7, 1, 3},
        {"0x10 ", 16, 4, 4},
        {"  abc", 0, 0, 2},
        {"1e", 1, 1, 1},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        LoadSaveFile* file = LoadSaveFile::OpenFromText(c.text);
        // Starting from -1 shows that 0 is stored when no number is found.
        double value = -1;
        EXPECT_EQ(file->ReadReal(&value), c.taken) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(file->Tell(), c.position) << c.text;
        LoadSaveFile::Discard(file);
    }
}

}  // namespace
