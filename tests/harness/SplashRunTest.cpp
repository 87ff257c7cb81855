#include "platform/displaydevice/FrameDump.h"
#include "platform/images/PngEncoder.h"
#include "runtime/threads/Timing.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// The splash image of start-up, seen in a game started in this process.
namespace {

// A clock that moves only when a thread waits on the timer, so no wait is real, and the lengths of
// the waits. Other threads of the runner may wait too.
std::atomic<int64_t> s_now{0};
std::mutex s_waitsLock;
std::vector<int64_t> s_waits;

int64_t ReadSteppedClock() { return s_now.load(); }
void RecordWait(int64_t due) {
    const std::lock_guard<std::mutex> lock(s_waitsLock);
    const int64_t now = s_now.load();
    s_waits.push_back(due - now);
    if (due > now) s_now.store(due);
}

constexpr int32_t kWindowWidth = 64, kWindowHeight = 48;
constexpr uint32_t kBlack = 0xff000000u;

class SplashRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        probe::FixtureChanges changes;
        changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>&,
                          std::vector<datafile::RoomDef>& rooms) {
            header.windowWidth = kWindowWidth;
            header.windowHeight = kWindowHeight;
            rooms[0].width = kWindowWidth;
            rooms[0].height = kWindowHeight;
        };
        game_ = folder_ + "/data.win";
        ASSERT_TRUE(probe::WriteBytes(game_, probe::BuildProbeData(changes)));
        dump_ = folder_ + "/first.png";
        setenv("RUNNER_DUMP_FRAME", ("1:" + dump_).c_str(), 1);
        s_waits.clear();
        Timing_SetDevice({ReadSteppedClock, RecordWait});
    }
    void TearDown() override {
        Timing_SetDevice({nullptr, nullptr});
        unsetenv("RUNNER_DUMP_FRAME");
        platform::FrameDump_Restart();
        std::filesystem::remove_all(folder_);
    }

    // A 2:1 image: its left half red and its right half blue.
    void WriteSplash() {
        constexpr uint32_t kWidth = 32, kHeight = 16;
        std::vector<uint8_t> rgba(kWidth * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* pixel = &rgba[(y * kWidth + x) * 4];
                pixel[0] = x < kWidth / 2 ? 0xe0 : 0x20;
                pixel[1] = uint8_t(y * 8);
                pixel[2] = x < kWidth / 2 ? 0x20 : 0xe0;
                pixel[3] = 0xff;
            }
        }
        ASSERT_TRUE(platform::Png_WriteRgbaFile((folder_ + "/splash.png").c_str(), kWidth, kHeight, rgba.data()));
    }

    // Starts the game in this process, with presents counted from 1 again; the 500 ms waits made.
    int64_t BootAndCountHalfSecondWaits(std::vector<std::string> arguments = {}) {
        platform::FrameDump_Restart();
        s_waits.clear();
        harness::Options options(game_);
        options.arguments = std::move(arguments);
        harness::GameHarness harness(options);
        EXPECT_TRUE(harness.boot());
        const std::lock_guard<std::mutex> lock(s_waitsLock);
        return std::count(s_waits.begin(), s_waits.end(), 500000);
    }

    std::string folder_, game_, dump_;
};

// The image fills the window's width; the bars above and below it are a sixth of its height each.
// A later start-up in the same process waits in every one of its five frames.
TEST_F(SplashRunTest, AWideSplashShowsLetterboxedInFiveFramesThatWaitFourTimes) {
    WriteSplash();
    EXPECT_EQ(BootAndCountHalfSecondWaits(), 4);
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump_, &image));
    ASSERT_EQ(image.width, uint32_t(kWindowWidth));
    ASSERT_EQ(image.height, uint32_t(kWindowHeight));
    for (uint32_t x = 0; x < image.width; ++x) {
        EXPECT_EQ(image.At(x, 7), kBlack) << "top bar at " << x;
        EXPECT_NE(image.At(x, 8), kBlack) << "image at " << x;
        EXPECT_NE(image.At(x, 39), kBlack) << "image at " << x;
        EXPECT_EQ(image.At(x, 40), kBlack) << "bottom bar at " << x;
    }
    EXPECT_TRUE(testimage::MatchesGolden(image, "splash_first_frame"));

    EXPECT_EQ(BootAndCountHalfSecondWaits(), 5);
}

TEST_F(SplashRunTest, WithoutASplashImageOrHeadlessNothingIsDrawnAndNothingWaits) {
    EXPECT_EQ(BootAndCountHalfSecondWaits(), 0);
    EXPECT_FALSE(std::filesystem::exists(dump_)) << "nothing was presented";
    WriteSplash();
    EXPECT_EQ(BootAndCountHalfSecondWaits({"-headless"}), 0);
    EXPECT_FALSE(std::filesystem::exists(dump_)) << "nothing was presented";
}

}  // namespace
