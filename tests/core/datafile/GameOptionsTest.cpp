/*
 * Checks how the options chunk becomes global settings. Load writes an OptionsDef to bytes, finds
 * the chunk through a view, resets the options and loads them, after which the tests read
 * g_GameOptions and g_RunnerSettings. Since both are globals, the fixture puts them back to
 * defaults before and after each test. A value that a test sets by hand before Load shows what the
 * reset and the load leave alone.
 */
#include "core/datafile/GameData.h"
#include "core/datafile/GameOptions.h"
#include "core/startup/RunnerSettings.h"
#include "datafile/GameChunks.h"
#include "runtime/containers/GameDataView.h"

#include <gtest/gtest.h>

namespace {

// Loads the "OPTN" chunk of a file written with the options.
class GameOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_RunnerSettings = RunnerSettings();
        g_GameOptions = GameOptions();
        g_GameData.formatVersion = 17;
    }
    // What a test loaded is not the next test's game.
    void TearDown() override {
        g_RunnerSettings = RunnerSettings();
        g_GameOptions = GameOptions();
    }

    // Returns the loader's own answer so that a test can assert on it. The checks inside use
    // EXPECT because an ASSERT macro cannot be used in a function that returns a value. The reset
    // runs before the load, so a second Load in the same test does not build on the first one's
    // options.
    bool Load(const datafile::OptionsDef& options) {
        datafile::DataFileWriter writer;
        datafile::WriteOptions(writer, options);
        bytes_ = writer.Build();
        view_ = std::make_unique<GameDataView>(bytes_.data(), uint32_t(bytes_.size()));
        uint64_t at = 8;
        GameDataChunk chunk;
        EXPECT_TRUE(view_->NextChunk(&at, &chunk));
        GameOptions_Reset();
        const bool loaded = GameOptions_Load(chunk);
        EXPECT_FALSE(view_->Failed());
        return loaded;
    }

    std::vector<uint8_t> bytes_;
    // Declared after bytes_ so that it is destroyed first: the view was made from a pointer into
    // that vector.
    std::unique_ptr<GameDataView> view_;
};

TEST_F(GameOptionsTest, ConstantsSetTheSleepMarginVersionsAndTheStoredPairs) {
    datafile::OptionsDef options;
    options.constants = {{"@@SleepMargin", "4"}, {"@@VersionMajor", "1"}, {"custom", "value"}};
    ASSERT_TRUE(Load(options));
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 4);
    EXPECT_EQ(g_GameOptions.versionMajor, 1);
    // Three pairs give a count of 2. The sleep margin takes no entry, the version pair leaves an
    // empty one, and "custom" moves up to index 0.
    ASSERT_EQ(g_GameOptions.constantCount, 2);
    EXPECT_EQ(g_GameOptions.constantNames[0], "custom");
    EXPECT_EQ(g_GameOptions.constantValues[0], "value");
    EXPECT_EQ(g_GameOptions.constantNames[1], "") << "version pairs leave empty entries at the end";
}

TEST_F(GameOptionsTest, DrawColourReadsCNotation) {
    struct Case {
        const char* text;
        uint32_t colour;
    };
    // A leading 0 means octal, so 0377 is 3*64 + 7*8 + 7 = 255. The text -1 becomes all 32 bits
    // set. The last value needs 33 bits; cutting it to its low 32 bits and clamping it would both
    // give 0xffffffff, so this case does not tell the two apart.
    const Case cases[] = {{"0x0000ff", 0xff}, {"255", 255}, {"0377", 255}, {"-1", 0xffffffff}, {"0x1ffffffff", 0xffffffff}};
    for (const Case& c : cases) {
        datafile::OptionsDef options;
        options.constants = {{"@@DrawColour", c.text}};
        ASSERT_TRUE(Load(options));
        EXPECT_TRUE(g_GameOptions.drawColourGiven);
        EXPECT_EQ(g_GameOptions.drawColour, c.colour) << c.text;
        EXPECT_EQ(g_GameOptions.constantCount, 0);
    }
}

TEST_F(GameOptionsTest, InAWindowKeepsFullscreenOff) {
    datafile::OptionsDef options;
    options.optionBits = 0x1;
    ASSERT_TRUE(Load(options));
    EXPECT_TRUE(g_GameOptions.fullscreen);
    // Load leaves this runner setting as it is, so the same option bits now give the opposite
    // result.
    g_RunnerSettings.inAWindow = true;
    ASSERT_TRUE(Load(options));
    EXPECT_FALSE(g_GameOptions.fullscreen);
}

TEST_F(GameOptionsTest, NewLayoutBits) {
    datafile::OptionsDef options;
    options.optionBits = (1u << 15) | (1u << 21) | (1u << 27);
    ASSERT_TRUE(Load(options));
    EXPECT_TRUE(g_GameOptions.pauseWhenInactive);
    EXPECT_TRUE(g_GameOptions.errorsAbort);
    EXPECT_TRUE(g_GameOptions.wholePixelCollision);
    // Bits that are not set must turn their switches off, so these two guard against a load that
    // leaves defaults standing.
    EXPECT_FALSE(g_GameOptions.showCursor);
    EXPECT_FALSE(g_GameOptions.arrayCopyOnWrite);
}

TEST_F(GameOptionsTest, OldLayoutKeepsTheNewerSwitches) {
    // Set before Load, so it has to survive both the reset and a chunk in the old layout, which
    // leaves this switch alone.
    g_GameOptions.wholePixelCollision = true;
    datafile::OptionsDef options;
    options.newLayout = false;
    options.constants = {{"@@SleepMargin", "7"}};
    ASSERT_TRUE(Load(options));
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_TRUE(g_GameOptions.wholePixelCollision);
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 7);
}

TEST_F(GameOptionsTest, ResetTurnsErrorDialogsBackOn) {
    // The reset reaches beyond g_GameOptions: this flag belongs to the runner's settings.
    g_RunnerSettings.showErrors = false;
    GameOptions_Reset();
    EXPECT_TRUE(g_RunnerSettings.showErrors);
}

TEST_F(GameOptionsTest, NewLayoutOfAnotherVersionIsNotRead) {
    datafile::DataFileWriter writer;
    // Written by hand, because Load asserts that the view did not fail and goes through
    // WriteOptions. A refused chunk must leave the options untouched, so fullscreen keeps the
    // value from SetUp.
    writer.Add("OPTN").I32(-1).I32(3).U32(1);
    bytes_ = writer.Build();
    GameDataView view(bytes_.data(), uint32_t(bytes_.size()));
    uint64_t at = 8;
    GameDataChunk chunk;
    ASSERT_TRUE(view.NextChunk(&at, &chunk));
    EXPECT_FALSE(GameOptions_Load(chunk));
    EXPECT_FALSE(g_GameOptions.fullscreen);
}

}  // namespace
