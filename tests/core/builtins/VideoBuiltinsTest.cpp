#include "core/BuiltinWorld.h"

#include "media/VideoPlayer.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using world::BuiltinWorld;

class VideoBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
    }
    void TearDown() override {
        Video_Shutdown();
        BuiltinWorld::TearDown();
    }

    std::vector<double> Draw() {
        const RValue& answer = Call("video_draw", {});
        std::vector<double> numbers;
        if (Value_Kind(&answer) != VALUE_ARRAY) return numbers;
        for (int32_t i = 0; i < answer.array->length; ++i) numbers.push_back(answer.array->items[i].real);
        return numbers;
    }
};

TEST_F(VideoBuiltinsTest, WithoutAPlayerTheBuiltinsAnswerAsForNone) {
    EXPECT_EQ(Draw(), (std::vector<double>{-1, -1, -1}));
    EXPECT_EQ(Real("video_get_duration", {}), 0);
    EXPECT_EQ(Real("video_get_position", {}), 0);
    EXPECT_EQ(Real("video_get_status", {}), 0);
    EXPECT_EQ(Real("video_get_volume", {}), 1);
    EXPECT_EQ(Real("video_is_looping", {}), 0);
    EXPECT_EQ(Real("video_get_format", {}), 0);
}

// Names the sandbox refuses or that name no file (protocols included: they are file names here)
// and files that are no video: each ends with the open's failure line and leaves no player (the
// decoder, when one was started, is reaped before the player goes).
TEST_F(VideoBuiltinsTest, NamesThatCannotBeOpenedFailWithTheOpenLine) {
    char path[] = "/tmp/video_builtins_test_XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "text\n", 5), 5);
    close(file);
    for (const char* name : {"http://example.invalid/clip.mp4", "concat:a.mp4|b.mp4", "pipe:0", "/etc/passwd",
                             "../../outside.mp4", "missing.mp4", static_cast<const char*>(path)}) {
        SCOPED_TRACE(name);
        ReportCapture capture;
        Call("video_open", nullptr, {StringValue(name)});
        EXPECT_EQ(Video_Player(), nullptr);
        // The sandbox names a refused name first; the open's own line comes last.
        ASSERT_FALSE(capture.Lines().empty());
        EXPECT_EQ(capture.Lines().back(), "Video player being freed\n");
        EXPECT_EQ(Draw(), (std::vector<double>{-1, -1, -1}));
    }
    unlink(path);
}

}  // namespace
