#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// The game's intro pattern in the probe runner, on real frames: a clip beside the data file is
// opened at Room Start and drawn each step; the probe closes it at a step after the clip's middle
// (a loaded machine may reach the clip's own end first), and either way "video_end" comes once.
TEST(VideoRunTest, AClipPlaysRedThenBlueAndEndsOnceAfterItsClose) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
    const std::string folder = probe::MakeTestFolder("VideoRunTest");
    std::filesystem::copy_file(std::string(VIDEO_FIXTURE_DIR) + "/tone.mp4", folder + "/clip.mp4",
                               std::filesystem::copy_options::overwrite_existing);
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.majorVersion = 1;  // paced by the room's speed, so that the clip's second passes
        ObjectDef video;
        video.name = "obj_video";
        video.events = {{0, 0, probe::VIDEO_CREATE},
                        {7, 4, probe::VIDEO_ROOM_START},
                        {3, 0, probe::VIDEO_STEP},
                        {8, 0, probe::VIDEO_DRAW},
                        {7, 70, probe::VIDEO_OTHER_70}};
        objects = {video};
        RoomDef room;
        room.name = "rm_video";
        room.speed = 60;
        datafile::RoomInstanceDef instance;
        instance.object = 0;
        room.instances = {instance};
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    ASSERT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    // A frame of the red half, for a look by eye: the clip drawn at 4/3 in the room's corner.
    const std::string dump = folder + "/frame.png";
    setenv("RUNNER_DUMP_FRAME", ("10:" + dump).c_str(), 1);
    const probe::RunResult run = probe::RunRunner({"-game", game});
    unsetenv("RUNNER_DUMP_FRAME");
    EXPECT_TRUE(std::filesystem::exists(dump));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The start event is posted at the first frame after the decoder's answer, while pictures come
    // on the decoder's own clock: on a loaded machine one frame can outlast half the clip, so the
    // pictures and the events are each checked in their own order.
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: video before open -1 -1 -1\n", "probe: video status 0\n",
                                "probe: video pixel red\n", "probe: video pixel blue\n",
                                "probe: video status -1\n", "probe: video event video_end\n"},
                               &missing))
        << missing << "\n" << run.output;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: video before open -1 -1 -1\n", "probe: video event video_start\n",
                                "probe: video event video_end\n"},
                               &missing))
        << missing << "\n" << run.output;
    size_t ends = 0;
    for (size_t at = run.output.find("video_end"); at != std::string::npos; at = run.output.find("video_end", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << run.output;
    std::filesystem::remove_all(folder);
}

}  // namespace
