/*
 * Small game files are built in memory, written to disk and played by a separate runner process,
 * which is judged by its exit code and printed text. The motion tests give one object a Create
 * handler that starts it moving and an End Step handler that prints its y, then look for those
 * lines in order. The smooth path is compared with a CPath built here from the same points, and
 * the sprite test corrupts a good file byte by byte and expects an orderly refusal.
 */
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"
#include "simulation/paths/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;
using datafile::SpriteDef;

// The probe runner on games of its own, running real frames under the offscreen video driver.
class MotionRunTest : public ::testing::Test {
protected:
    // The variable is set in this process so that the runner started later inherits it. Naming the
    // folder after the test keeps the tests' data files apart.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The file name is fixed, so a second run in the same test replaces the first game. Extra
    // arguments follow the game's path.
    probe::RunResult Run(const std::vector<uint8_t>& bytes, std::vector<std::string> extra = {}) {
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, bytes));
        std::vector<std::string> arguments = {"-game", game};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return probe::RunRunner(arguments);
    }

    // A game of one room holding one instance of the object.
    static probe::FixtureChanges OneInstanceOf(ObjectDef object) {
        probe::FixtureChanges changes;
        // The object is captured by value because this edit runs later, when the function's
        // parameter no longer exists. It replaces the object and room lists instead of adding to
        // them.
        changes.edit = [object](GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            objects = {object};
            RoomDef room;
            room.name = "rm_motion";
            room.instances = {datafile::RoomInstanceDef{}};
            rooms = {room};
        };
        return changes;
    }

    std::string folder_;
};

TEST_F(MotionRunTest, GravityAcceleratesAnInstanceStepByStep) {
    ObjectDef mover;
    mover.name = "obj_mover";
    // Each entry is an event type, its number and the code to run: 0, 0 is Create and 3, 2 is End
    // Step.
    mover.events = {{0, 0, probe::MOVER_CREATE}, {3, 2, probe::MOTION_END_STEP}};
    const probe::RunResult run = Run(probe::BuildProbeData(OneInstanceOf(mover)));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The distances between the lines are 0.5, 1, 1.5 and 2, so the speed grows by 0.5 before the
    // instance moves in a step, not after.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: end step 1 y=0.5\n", "probe: end step 2 y=1.5\n", "probe: end step 3 y=3\n",
                                "probe: end step 4 y=5\n"},
                               &missing))
        << missing << "\n" << run.output;
}

TEST_F(MotionRunTest, AClosedPathReportsItsEndInTheStepThatWraps) {
    ObjectDef pather;
    pather.name = "obj_pather";
    pather.events = {{0, 0, probe::PATHER_CREATE}, {7, 8, probe::PATHER_END_OF_PATH}, {3, 2, probe::MOTION_END_STEP}};
    const probe::RunResult run = Run(probe::BuildProbeData(OneInstanceOf(pather)));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // 160 pixels at 40 a step: the fourth step reaches the end and wraps to the start (y = 0).
    std::string missing;
    // Step 3 stands at 120 of the 160 pixels. The end of path line has to fall between the lines
    // of steps 3 and 4, which shows that the event runs before the End Step of the step that
    // wraps.
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: end step 3 y=40\n", "probe: end of path\n", "probe: end step 4 y=0\n",
                                "probe: end step 5 y=0\n"},
                               &missing))
        << missing << "\n" << run.output;
    // First and last match agree when the line occurs once. They would also agree if it were
    // absent, but the check above has already found it.
    EXPECT_EQ(run.output.find("probe: end of path\n"), run.output.rfind("probe: end of path\n")) << "one wrap";
}

// The runner reads the path from the data file and the follower walks its curve: each step's y is
// the path's own at the distance covered, and the curve leaves y = 0 before the corner at x = 40
// that a straight route would turn at.
TEST_F(MotionRunTest, AnInstanceFollowsASmoothPathOfTheDataFile) {
    ObjectDef follower;
    follower.name = "obj_follower";
    follower.events = {{0, 0, probe::FOLLOWER_CREATE}, {3, 2, probe::MOTION_END_STEP}};
    probe::FixtureChanges changes = OneInstanceOf(follower);
    datafile::PathDef smooth;
    smooth.name = "pth_smooth";
    smooth.kind = 1;
    smooth.closed = 0;
    smooth.points = {{0, 0, 100}, {40, 0, 100}, {40, 40, 100}};
    // An empty entry is written ahead of the smooth path, so the reader has to get past a slot
    // with no path in it.
    datafile::PathDef hole;
    hole.empty = true;
    changes.extraChunks = [=](datafile::DataFileWriter& writer) { datafile::WritePaths(writer, {hole, smooth}); };
    const probe::RunResult run = Run(probe::BuildProbeData(changes));
    EXPECT_TRUE(run.exited);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    CPath expected;
    expected.SetKind(1);
    expected.SetClosed(false);
    for (const datafile::PathPointDef& p : smooth.points) expected.AddPoint(p.x, p.y, p.speed);
    for (int step = 1; step <= probe::MOTION_LAST_STEP; ++step) {
        const std::string line = "probe: end step " + std::to_string(step) + " y=";
        const size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        const double y = std::strtod(run.output.c_str() + at + line.size(), nullptr);
        // Speed times step gives the pixels covered, and dividing by the length turns that into
        // the 0 to 1 position GetY takes.
        const float distance = float(step) * probe::FOLLOWER_SPEED;
        EXPECT_NEAR(y, expected.GetY(distance / expected.GetLength()), 0.01) << step;
        // Outside this range a step is held only to the 0.01 tolerance above.
        if (distance > 20 && distance < 40) {
            EXPECT_GT(y, 0.5) << "on the curve at step " << step;
        }
    }
}

// A sprite chunk whose record or masks run past what the file holds ends the start-up.
TEST_F(MotionRunTest, DamagedSpriteRecordsFailToLoad) {
    // Stores the low byte first, so 0x10000 becomes the bytes 00 00 01 00.
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    // Each byte is widened to unsigned before the shift, as a top byte of 0x80 or more would
    // otherwise reach the sign bit of an int.
    auto get32 = [](const std::vector<uint8_t>& bytes, size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        SpriteDef precise;
        precise.name = "spr_precise";
        precise.collisionKind = 1;
        precise.masks = {std::vector<uint8_t>(2 * 16, 0xff)};
        datafile::WriteSprites(writer, {precise});
    };
    const std::vector<uint8_t> sound = probe::BuildProbeData(changes);
    // The sprite chunk comes last; its one record follows its offset table.
    size_t chunk = 8;
    // Starts after the 8-byte file header and steps over a 4-byte tag, a 4-byte length and the
    // contents that length counts. The bound keeps both tag and length readable.
    while (chunk + 8 <= sound.size() && !std::equal(sound.begin() + long(chunk), sound.begin() + long(chunk) + 4, "SPRT"))
        chunk += 8 + get32(sound, chunk + 4);
    ASSERT_LT(chunk + 8, sound.size());
    // Past the chunk's own 8-byte header come a 4-byte count and one 4-byte offset, so the record
    // begins 16 bytes after the chunk. That offset counts from the start of the file.
    const size_t record = chunk + 8 + 8;
    ASSERT_EQ(get32(sound, chunk + 12), record) << "the record follows the offset table";
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"chunk cut inside its masks",
         [&](std::vector<uint8_t>& b) {
             b.resize(b.size() - 20);
             // The file's length and the chunk's length are both rewritten to match the shorter
             // data, each without its 8-byte header, so the lengths agree and only the sprite's
             // contents are cut short.
             put32(b, 4, uint32_t(b.size() - 8));
             put32(b, chunk + 4, uint32_t(b.size() - chunk - 8));
         }},
        {"mask block past the end of the file", [&](std::vector<uint8_t>& b) { put32(b, record + 0x08, 0x10000); }},
        {"frame list past the end of the file", [&](std::vector<uint8_t>& b) { put32(b, record + 0x54, 0x3fffffff); }},
        {"negative mask count", [&](std::vector<uint8_t>& b) { put32(b, record + 0x58 + 4, 0xffffffff); }},
        {"unknown record version", [&](std::vector<uint8_t>& b) { put32(b, record + 0x3C, 9); }},
        {"record offset past the end of the file", [&](std::vector<uint8_t>& b) { put32(b, chunk + 12, 0x7ffffff0); }},
    };
    // The undamaged file must load first, so that a failure below can be put down to the damage.
    const probe::RunResult healthy = Run(sound, {"-headless"});
    EXPECT_EQ(healthy.exitCode, 0) << healthy.output;
    for (const Case& c : cases) {
        // Every case damages a fresh copy, so faults do not add up and the offsets found above
        // still hold.
        std::vector<uint8_t> bytes = sound;
        c.damage(bytes);
        const probe::RunResult run = Run(bytes, {"-headless"});
        EXPECT_TRUE(run.exited) << c.name << " crashed:\n" << run.output;
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("Failed to load the game\n"), std::string::npos) << c.name << "\n" << run.output;
    }
}

}  // namespace
