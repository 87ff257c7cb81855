/*
 * Tests the high score table in memory and in its file hiscore.dat. The table is shared by all
 * tests, so the fixture clears it around each one, and Table copies it into pairs that can be
 * compared whole. Tests add entries, then save, clear and load, or damage the saved bytes and
 * check how much of the file is still taken in.
 */
#include "functions/HighScore.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table as (name, value) pairs; "" for an entry without a name.
std::vector<std::pair<std::string, int32_t>> Table() {
    std::vector<std::pair<std::string, int32_t>> table;
    // Places count from 1. HighScore_Get answers null outside 1 to HIGHSCORE_PLACES, so these
    // bounds are what allow entry to be followed without a check.
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place) {
        const HighScoreEntry* entry = HighScore_Get(place);
        table.emplace_back(entry->name ? entry->name : "", entry->value);
    }
    return table;
}

std::vector<std::pair<std::string, int32_t>> Cleared() { return {HIGHSCORE_PLACES, {"<nobody>", 0}}; }

class HighScoreTest : public Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        HighScore_Clear();
        HighScore_Load();  // no file: clears the changed flag only
    }
    void TearDown() override {
        HighScore_Clear();
        HighScore_Load();
        Sandbox::TearDown();
    }

    std::string File() { return ReadText(SavePath("hiscore.dat")); }
};

TEST_F(HighScoreTest, EntriesGoBelowEveryValueThatIsNotLower) {
    HighScore_Add("a", 100);
    HighScore_Add("b", 300);
    HighScore_Add("c", 200);
    HighScore_Add("d", 200);
    auto expected = Cleared();
    expected[0] = {"b", 300};
    expected[1] = {"c", 200};
    expected[2] = {"d", 200};
    expected[3] = {"a", 100};
    EXPECT_EQ(Table(), expected) << "an equal value goes after the older entry";

    // The ten new values push out all four older entries, leaving 1009 down to 1000.
    for (int32_t value = 1000; value < 1010; ++value) HighScore_Add("x", value);
    EXPECT_EQ(Table().back(), (std::pair<std::string, int32_t>{"x", 1000})) << "the tenth place is dropped";
    EXPECT_EQ(HighScore_Get(0), nullptr);
    EXPECT_EQ(HighScore_Get(11), nullptr);
}

TEST_F(HighScoreTest, NothingBelowTheLowestValueEntersAndNothingIsSaved) {
    // Cleared places hold the value 0, and an entry must be higher than the last place to get in,
    // so 0 itself is refused.
    HighScore_Add("zero", 0);
    HighScore_Add("negative", -5);
    EXPECT_EQ(Table(), Cleared());
    HighScore_Save();
    EXPECT_FALSE(fs::exists(SavePath("hiscore.dat"))) << "a table no add changed is not written";
    HighScore_Add("one", 1);
    EXPECT_EQ(Table()[0], (std::pair<std::string, int32_t>{"one", 1}));
}

TEST_F(HighScoreTest, TheFilePadsNamesToFourBytesAndRecordsItsLength) {
    HighScore_Add("abcde", 30);
    HighScore_Add("abcd", 20);
    HighScore_Add("a", 10);
    HighScore_Save();
    const std::string file = File();
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 4), "HISC");
    // The length is stored low byte first and counts the whole file, header included. Going
    // through uint8_t keeps bytes above 127 from turning negative before the shift.
    const uint32_t length = uint8_t(file[4]) | uint8_t(file[5]) << 8 | uint8_t(file[6]) << 16 | uint32_t(uint8_t(file[7])) << 24;
    EXPECT_EQ(length, file.size());
    const std::string first = file.substr(8, 4 + 8 + 4);
    // A record is the name's length, the name filled up with F0 to a multiple of four, and the
    // value. "abcde" takes 4 + 8 + 4 = 16 bytes, so the next record starts at 8 + 16 = 24. The
    // explicit size is needed because the text contains zero bytes.
    EXPECT_EQ(first, std::string("\x05\0\0\0abcde\xF0\xF0\xF0\x1e\0\0\0", 16));
    const std::string second = file.substr(24, 12);
    EXPECT_EQ(second, std::string("\x04\0\0\0abcd\x14\0\0\0", 12));
    const std::string third = file.substr(36, 12);
    EXPECT_EQ(third, std::string("\x01\0\0\0a\xF0\xF0\xF0\x0a\0\0\0", 12));

    const auto saved = Table();
    HighScore_Clear();
    HighScore_Load();
    EXPECT_EQ(Table(), saved);
}

TEST_F(HighScoreTest, ForeignOrDamagedFilesLoadNoFurtherThanTheyAreSound) {
    HighScore_Add("good", 50);
    HighScore_Add("next", 40);
    HighScore_Save();
    const std::string sound = File();
    struct Case {
        const char* name;
        std::string bytes;
        size_t placesKept;  // places loaded from the file before the damage
    };
    // The second record starts at 20, after the header and "good".
    std::string longName = sound;
    // Low byte first, 1 + 256 = 257, just one above the longest name accepted.
    longName[20] = 0x01;  // its name length becomes 257
    longName[21] = 0x01;
    std::string huge = sound;
    huge[23] = char(0x80);  // a name length far beyond the file
    // A file cut short whose length field says so.
    auto cut = [&sound](size_t size) {
        // The length field is rewritten to the new size, so the damaged record has to be what
        // stops the load. cut(30) ends two bytes into the second record's value.
        std::string bytes = sound.substr(0, size);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = char(size >> (8 * i));
        return bytes;
    };
    const Case cases[] = {
        {"another magic", "HISX" + sound.substr(4), 0},
        {"a length field beyond the file", sound.substr(0, 4) + std::string("\xff\0\0\0", 4) + sound.substr(8), 0},
        {"a record cut short", cut(30), 1},
        {"a name longer than 256 bytes", longName, 1},
        {"a name length past the int range", huge, 1},
        {"no records at all", cut(8), 0},
    };
    for (const Case& c : cases) {
        WriteText(SavePath("hiscore.dat"), c.bytes);
        HighScore_Clear();
        // A marker that shows whether place one was touched. A loaded record overwrites its place
        // and does not push "kept" down, and the places after the damage stay as they were.
        HighScore_Add("kept", 7);
        const auto before = Table();
        HighScore_Load();
        auto expected = before;
        if (c.placesKept >= 1) expected[0] = {"good", 50};
        EXPECT_EQ(Table(), expected) << c.name;
    }
}

}  // namespace
