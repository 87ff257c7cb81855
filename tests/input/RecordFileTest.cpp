/*
 * Checks record files at two levels: the first test encodes the global IO_State into one block and
 * decodes it back, and the others start the probe runner with -record or -playback and read its
 * output. The runner's game has a clock that ends the run at step 10 and a typist that works the
 * space key by itself. A file holds one block per frame, so block 4, counted from 0, belongs to
 * the fifth step, and a run of ten steps records ten blocks.
 */
#include "input/InputState.h"
#include "input/RecordFile.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

constexpr int32_t kSpace = 32, kKeyA = 'A';
// Byte offsets within a block: a key has one byte in each table, so space, 32, is held at 4112 +
// 32 = 4144 and pressed at 4624 + 32 = 4656.
constexpr size_t kHeldOffset = 4112, kPressedOffset = 4624;

TEST(RecordFileBlockTest, ABlockCarriesTheFrameAndReadsBackAsTruthValuesWithTheTextEnded) {
    IO_State = InputState();
    IO_State.keyboard.text[0] = 'h';
    IO_State.keyboard.lastChar = 'h';
    IO_State.keyboard.pressed[kSpace] = 1;
    IO_State.mouse.held[3][4] = 1;
    IO_State.mouse.x[0] = -7;
    IO_State.mouse.cursorY = 900;
    std::vector<uint8_t> block(RECORD_FILE_BLOCK_SIZE);
    RecordFile_Encode(block.data());
    EXPECT_EQ(block[kPressedOffset + kSpace], 1);
    // Five buttons per device, so device 3, button 4 is at 4960 + 15 + 4 = 4979.
    EXPECT_EQ(block[4960 + 3 * 5 + 4], 1) << "device-major button tables";

    // The state is emptied between encoding and decoding, so what is read below must have come
    // from the block.
    IO_State = InputState();
    // A byte of 0xff must come back as 1, not 255.
    block[kHeldOffset + kKeyA] = 0xff;
    // Fills bytes 4 to 4103, which ends short of the held table at 4112 and so leaves the byte
    // just set alone.
    std::memset(block.data() + 4, 0x41, 4100);  // a text with no terminator
    RecordFile_Decode(block.data());
    EXPECT_EQ(IO_State.keyboard.held[kKeyA], 1);
    EXPECT_EQ(IO_State.keyboard.text[IO_TEXT_MAX], 0u);
    EXPECT_EQ(IO_State.mouse.held[3][4], 1);
    EXPECT_EQ(IO_State.mouse.x[0], -7);
    EXPECT_EQ(IO_State.mouse.cursorY, 900);
    // IO_State is global, so it is left empty for the tests that follow.
    IO_State = InputState();
}

// The probe runner with a clock that ends the game at step 10 and the typist.
class RecordFileRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument, 0, keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        probe::FixtureChanges changes;
        changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.majorVersion = 1;
            ObjectDef clock;
            clock.name = "obj_clock";
            clock.events = {{0, 0, probe::CLOCK_CREATE}, {3, 0, probe::CLOCK_STEP}};
            ObjectDef typist;
            typist.name = "obj_typist";
            typist.events = {{3, 0, probe::TYPIST_STEP}, {9, kSpace, probe::TYPIST_KEY_PRESS},
                             {10, kSpace, probe::TYPIST_KEY_RELEASE}};
            objects = {clock, typist};
            RoomDef room;
            room.name = "rm_typing";
            room.speed = 60;
            room.instances.resize(2);
            // Objects are numbered by their place in the list, so 1 is the typist.
            room.instances[1].object = 1;
            room.instances[1].id = 100002;
            rooms = {room};
        };
        game_ = folder_ + "/data.win";
        ASSERT_TRUE(probe::WriteBytes(game_, probe::BuildProbeData(changes)));
    }

    probe::RunResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-game", game_});
        return probe::RunRunner(arguments);
    }

    static void ExpectLines(const probe::RunResult& run, const std::vector<std::string>& lines) {
        std::string missing;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(probe::InOrder(run.output, lines, &missing)) << missing << "\n" << run.output;
    }

    std::string folder_, game_;
};

TEST_F(RecordFileRunTest, AHandWrittenRecordingPressesSpaceAtTheFifthStep) {
    const std::string file = folder_ + "/space.rec";
    std::vector<uint8_t> blocks(10 * RECORD_FILE_BLOCK_SIZE);
    // Block 4 is the fifth frame. Pressed raises the key press, and held is set with it, as when a
    // live key goes down and stays down; no block marks a release.
    blocks[4 * RECORD_FILE_BLOCK_SIZE + kPressedOffset + kSpace] = 1;
    blocks[4 * RECORD_FILE_BLOCK_SIZE + kHeldOffset + kSpace] = 1;
    // Nine whole blocks remain, and the run is still expected to reach step 10 without the tenth.
    blocks.resize(blocks.size() - 100);  // the last block is short: playback ends before it
    ASSERT_TRUE(probe::WriteBytes(file, blocks));
    const probe::RunResult run = Run({"-playback", file});
    ExpectLines(run, {"probe: step 4\n", "probe: key press space\n", "probe: step 5\n", "probe: step 10\n"});
    // First and last match at the same place means the press came once.
    EXPECT_EQ(run.output.find("key press space"), run.output.rfind("key press space"));
    EXPECT_EQ(run.output.find("key release space"), std::string::npos)
        << "keys synthesised during playback are not read";
}

TEST_F(RecordFileRunTest, ALiveRunRecordedPlaysBackTheSameAndPlaybackWinsOverRecord) {
    const std::vector<std::string> lines = {"probe: step 3\n", "probe: key press space\n", "probe: step 4\n",
                                            "probe: key release space\n", "probe: step 5\n", "probe: step 10\n"};
    const std::string file = folder_ + "/live.rec";
    ExpectLines(Run({"-record", file}), lines);
    ASSERT_EQ(std::filesystem::file_size(file), 10u * RECORD_FILE_BLOCK_SIZE) << "one block per frame";
    // A recording is a record file, which a new one may replace.
    ExpectLines(Run({"-record", file}), lines);

    // During playback the typist's own keys are not read, so the same lines show that the file
    // supplied the press and release.
    ExpectLines(Run({"-playback", file}), lines);

    const std::string other = folder_ + "/other.rec";
    ExpectLines(Run({"-record", other, "-playback", file}), lines);
    EXPECT_FALSE(std::filesystem::exists(other)) << "playing back records nothing";
    EXPECT_EQ(std::filesystem::file_size(file), 10u * RECORD_FILE_BLOCK_SIZE);

    // Each option keeps its own file, whichever comes last.
    ExpectLines(Run({"-playback", file, "-record", other}), lines);
    EXPECT_FALSE(std::filesystem::exists(other));
}

// A record file that cannot be used is named, and the run goes on without it. Recording never
// writes over a file that is not a recording, such as the game's own data file.
TEST_F(RecordFileRunTest, AFileThatCannotBeUsedIsNamedAndLeftAsItIs) {
    const std::string missing = folder_ + "/none.rec", unwritable = folder_ + "/no/such/folder.rec";
    const std::string data = probe::ReadText(game_);
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"-playback", missing}, "-playback: cannot read " + missing + "; the game gets no input\n"},
        {{"-playback", folder_}, "-playback: " + folder_ + " is not a file; the game gets no input\n"},
        {{"-record", unwritable}, "-record: cannot write " + unwritable + "; nothing is recorded\n"},
        {{"-record", game_}, "-record: " + game_ + " is not a recording and is left as it is; nothing is recorded\n"},
    };
    for (const Case& c : cases) {
        const probe::RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        // A refused playback does not fall back to live input, so even the typist's own space key
        // must not arrive; for -record the key is not checked.
        if (c.arguments[0] == "-playback") {
            EXPECT_EQ(run.output.find("key press space"), std::string::npos) << "nor live input";
        }
    }
    EXPECT_EQ(probe::ReadText(game_), data);
}

}  // namespace
