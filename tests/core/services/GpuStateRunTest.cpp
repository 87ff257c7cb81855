#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include "data/files/SavePaths.h"
#include "graphics/images/PngWriter.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// The sprite's one colour: red 0xC0, green 0x80, blue 0x40 at alpha 0x80, as a colour word.
constexpr uint32_t kSpritePixel = 0x804080C0u;

// obj_gpu in a 64 x 48 room and window, with sprite 0 a 16 x 16 square of kSpritePixel from a
// PNG page; each test runs the scene it names.
class GpuStateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        game_ = WriteGame();
    }
    void TearDown() override { unsetenv("PROBE_GPU_SCENE"); }

    std::string WriteGame() {
        SavePaths_SetSavePrefix(folder_ + "/");
        const std::vector<uint32_t> pixels(16 * 16, kSpritePixel);
        EXPECT_TRUE(write_png_file("page.png", reinterpret_cast<const uint8_t*>(pixels.data()), 16, 16));
        std::ifstream file(folder_ + "/page.png", std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        probe::FixtureChanges changes;
        changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.windowWidth = 64;
            header.windowHeight = 48;
            ObjectDef gpu;
            gpu.name = "obj_gpu";
            gpu.events = {{8, 0, probe::GPU_DRAW}, {3, 0, probe::GPU_STEP}};
            objects = {gpu};
            RoomDef room;
            room.name = "rm_gpu";
            room.width = 64;
            room.height = 48;
            room.speed = 1000;
            room.instances.resize(1);
            rooms = {room};
        };
        changes.extraChunks = [png](datafile::DataFileWriter& writer) {
            datafile::PageEntryDef entry;
            entry.width = entry.cropWidth = entry.originalWidth = 16;
            entry.height = entry.cropHeight = entry.originalHeight = 16;
            const std::vector<datafile::Ref> refs = datafile::WriteTexturePageEntries(writer, {entry});
            datafile::TexturePageDef page;
            page.image = png;
            datafile::WriteTexturePages(writer, {page});
            datafile::SpriteDef sprite;
            sprite.name = "spr_square";
            sprite.frameEntries = {0};
            datafile::WriteSprites(writer, {sprite}, true, refs);
        };
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    // Runs the scene; its console output, and its third frame in image.
    std::string Run(const char* scene, testimage::Image* image) {
        setenv("PROBE_GPU_SCENE", scene, 1);
        const std::string dump = folder_ + "/" + scene + ".png";
        const probe::RunResult run = probe::RunRunnerDumpingFrame(game_, 3, dump);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(testimage::ReadPng(dump, image)) << scene << " dumped no frame\n" << run.output;
        return run.output;
    }

    static bool Printed(const std::string& output, const std::string& line) {
        return output.find(line + "\n") != std::string::npos;
    }

    std::string folder_, game_;
};

TEST_F(GpuStateRunTest, StatesChangedBetweenPushAndPopHoldOnlyForTheShapeBetween) {
    testimage::Image plain, bracketed;
    Run("shapes", &plain);
    Run("pushpop", &bracketed);
    ASSERT_EQ(plain.width, bracketed.width);
    ASSERT_EQ(plain.height, bracketed.height);
    int outsideDiffering = 0, insideDiffering = 0;
    for (uint32_t y = 0; y < plain.height; ++y) {
        for (uint32_t x = 0; x < plain.width; ++x) {
            const bool inside = int(x) >= probe::GPU_BAR_LEFT && int(x) <= probe::GPU_BAR_RIGHT &&
                                int(y) >= probe::GPU_BAR_TOP && int(y) <= probe::GPU_BAR_BOTTOM;
            const bool differs = plain.At(x, y) != bracketed.At(x, y);
            (inside ? insideDiffering : outsideDiffering) += differs;
        }
    }
    EXPECT_EQ(outsideDiffering, 0) << "the red square after the pop must blend as it does without the bracket";
    EXPECT_GT(insideDiffering, 0) << "the bar itself is drawn added, without green";
}

// One, zero: the sprite's pixels replace what the surface held, alpha included.
TEST_F(GpuStateRunTest, OneZeroBlendingWritesTheSpritesOwnColourAndAlpha) {
    testimage::Image image;
    const std::string output = Run("blendext", &image);
    const uint32_t normal = 0x40204060u;  // half its colour, a quarter of its alpha over clear black
    EXPECT_TRUE(Printed(output, "probe: gpu surface normal " + std::to_string(normal) + " one-zero " +
                                    std::to_string(kSpritePixel)))
        << output;
}

// A flush between two sprites of one texture makes two device draws of what would be one, and
// draws the same frame.
TEST_F(GpuStateRunTest, AFlushBetweenTwoSpritesMakesTwoDraws) {
    testimage::Image together, apart;
    const std::string one = Run("sprites", &together);
    const std::string two = Run("flush", &apart);
    EXPECT_TRUE(Printed(one, "probe: gpu draws 1")) << one;
    EXPECT_TRUE(Printed(two, "probe: gpu draws 2")) << two;
    EXPECT_TRUE(testimage::Matches(apart, together, {}, "gpu_flush"));
}

// The texture flush drops the page's device objects; the next frame makes them again from the
// page's image and looks as it would have.
TEST_F(GpuStateRunTest, TheTextureFlushEvictsAndTheNextFrameMakesTheTexturesAgain) {
    testimage::Image unflushed, flushed;
    Run("sprites", &unflushed);
    const std::string output = Run("texflush", &flushed);
    EXPECT_TRUE(Printed(output, "probe: gpu frame 2 page resident 1")) << output;
    EXPECT_TRUE(Printed(output, "probe: gpu flushed page resident 0")) << output;
    EXPECT_TRUE(Printed(output, "probe: gpu frame 3 page resident 1")) << output;
    EXPECT_TRUE(testimage::Matches(flushed, unflushed, {}, "gpu_texture_flush"));
}

}  // namespace
