// Views through cameras in a running game: a view's camera rectangle is drawn into its port on
// the application surface, and a camera that follows an instance moves the picture with it.
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;
using datafile::RoomLayerDef;

constexpr int32_t kWindowWidth = 640, kWindowHeight = 360;
constexpr int32_t kCameraWidth = 320, kCameraHeight = 180;
constexpr int32_t kBorderX = 64, kBorderY = 32;
constexpr int32_t kWalkerStartX = 60, kWalkerStartY = 100;
// The picture is doubled: a 320 x 180 camera onto a 640 x 360 port.
constexpr int32_t kScale = kWindowWidth / kCameraWidth;

// Pixels as ImageCompare reads them (red in the low byte).
constexpr uint32_t kRed = 0xFF0000FFu, kYellow = 0xFF00FFFFu;

struct Box {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}

// The smallest box holding every pixel of that colour; all -1 when there is none.
Box BoundsOf(const testimage::Image& image, uint32_t colour) {
    Box box;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            if (image.At(x, y) != colour) continue;
            if (box.left < 0) box = {int32_t(x), int32_t(y), int32_t(x), int32_t(y)};
            box.left = std::min(box.left, int32_t(x));
            box.right = std::max(box.right, int32_t(x));
            box.bottom = int32_t(y);
        }
    }
    return box;
}

// A room-pixel square of that side at (x, y) seen through a camera at (cameraX, cameraY).
Box OnWindow(int32_t x, int32_t y, int32_t side, int32_t cameraX, int32_t cameraY) {
    const int32_t left = (x - cameraX) * kScale, top = (y - cameraY) * kScale;
    return {left, top, left + side * kScale - 1, top + side * kScale - 1};
}

class CameraRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A 640 x 360 window over a 960 x 360 dark blue room with views on, whose view 0 shows a
    // 320 x 180 camera rectangle at (viewX, viewY) in a 640 x 360 port. obj_landmarks draws on
    // one layer; with `walker`, obj_walker walks on a layer above it and view 0 follows it.
    std::string WriteViewGame(int32_t viewX, int32_t viewY, bool walker) {
        probe::FixtureChanges changes;
        changes.edit = [=](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.windowWidth = kWindowWidth;
            header.windowHeight = kWindowHeight;
            ObjectDef landmarks, walking;
            landmarks.name = "obj_landmarks";
            landmarks.events = {{8, 0, probe::LANDMARKS_DRAW}, {3, 0, probe::LANDMARKS_STEP}};
            walking.name = "obj_walker";
            walking.events = {{8, 0, probe::WALKER_DRAW}, {3, 0, probe::WALKER_STEP}};
            objects = {landmarks, walking};
            RoomDef room;
            room.name = "rm_views";
            room.width = 960;
            room.height = 360;
            room.speed = 1000;
            room.colour = 0x402010;
            room.flags = 0x1;  // views enabled
            datafile::RoomViewDef view;
            view.visible = true;
            view.viewX = viewX;
            view.viewY = viewY;
            view.viewW = kCameraWidth;
            view.viewH = kCameraHeight;
            view.portW = kWindowWidth;
            view.portH = kWindowHeight;
            view.borderH = kBorderX;
            view.borderV = kBorderY;
            view.followObject = walker ? 1 : -1;
            room.views = {view};
            datafile::RoomInstanceDef placed;
            placed.object = 0;
            room.instances = {placed};
            RoomLayerDef ground;
            ground.name = "Instances";
            ground.id = 1;
            ground.depth = 0;
            ground.instances = {placed.id};
            room.layers = {ground};
            if (walker) {
                datafile::RoomInstanceDef moving;
                moving.object = 1;
                moving.id = placed.id + 1;
                moving.x = kWalkerStartX;
                moving.y = kWalkerStartY;
                room.instances.push_back(moving);
                RoomLayerDef above;
                above.name = "Walker";
                above.id = 2;
                above.depth = -100;
                above.instances = {moving.id};
                room.layers.push_back(above);
            }
            rooms = {room};
        };
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    // Runs the game and reads back the frame it presented as `frame`.
    testimage::Image DumpFrame(const std::string& game, int frame) {
        const std::string dump = folder_ + "/frame" + std::to_string(frame) + ".png";
        const probe::RunResult run = probe::RunRunnerDumpingFrame(game, frame, dump);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        testimage::Image image;
        EXPECT_TRUE(testimage::ReadPng(dump, &image)) << run.output;
        return image;
    }

    std::string folder_;
};

TEST_F(CameraRunTest, AViewDrawsItsCameraRectangleScaledIntoItsPort) {
    constexpr int32_t kViewX = 40, kViewY = 20;
    const testimage::Image image = DumpFrame(WriteViewGame(kViewX, kViewY, false), 3);
    ASSERT_EQ(image.width, uint32_t(kWindowWidth));
    EXPECT_EQ(BoundsOf(image, kRed),
              OnWindow(probe::LANDMARK_RED_X, probe::LANDMARK_RED_Y, probe::LANDMARK_RED_SIDE, kViewX, kViewY));
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_view_port"));
}

// The walker moves right and down each step; the camera keeps it kBorderX / kBorderY inside its
// right and bottom edges once it gets there, and stays put before.
TEST_F(CameraRunTest, AFollowingCameraMovesThePictureWithItsTarget) {
    const std::string game = WriteViewGame(0, 0, true);
    const struct {
        int frame;
        int32_t cameraX, cameraY;
        const char* golden;
    } cases[] = {
        {10, 0, 0, "probe_follow_10"},
        {40, kWalkerStartX + 40 * probe::WALKER_STEP_X + kBorderX - kCameraWidth,
         kWalkerStartY + 40 * probe::WALKER_STEP_Y + kBorderY - kCameraHeight, "probe_follow_40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const testimage::Image image = DumpFrame(game, c.frame);
        const int32_t half = probe::WALKER_SIDE / 2;
        const int32_t walkerX = kWalkerStartX + c.frame * probe::WALKER_STEP_X;
        const int32_t walkerY = kWalkerStartY + c.frame * probe::WALKER_STEP_Y;
        EXPECT_EQ(BoundsOf(image, kYellow),
                  OnWindow(walkerX - half, walkerY - half, probe::WALKER_SIDE, c.cameraX, c.cameraY));
        EXPECT_TRUE(testimage::MatchesGolden(image, c.golden));
    }
}

}  // namespace
