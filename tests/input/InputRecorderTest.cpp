/*
 * Checks the input recorder by driving it through the same hooks and IO_Update calls as live
 * input, with recordings kept as compressed save files. The first test makes a recording and plays
 * it back, the second covers the rules between recording and playing, and the third builds files
 * word by word to see them refused. The tests share the global g_InputRecorder and the random
 * generator. A frame here is one IO_Update, so a hook must be called before the update that is to
 * see it.
 */
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "functions/Random.h"
#include "input/InputHooks.h"
#include "input/InputRecorder.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "runtime/ReportCapture.h"
#include "runtime/memory/MemoryManager.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kA = 'A', kB = 'B';

bool Said(const ReportCapture& capture, const std::string& text) {
    return std::any_of(capture.Lines().begin(), capture.Lines().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Recordings go to a save area of the test's own.
class InputRecorderTest : public ::testing::Test {
protected:
    // The added slash makes the folder a prefix that file names can follow directly. The folder is
    // named after the running test, which keeps the tests from reading each other's files.
    void SetUp() override {
        SavePaths_SetSavePrefix(probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/");
        IO_Init();
        IO_Update();  // the first poll seeds the pending side
    }
    void TearDown() override {
        IO_Shutdown();
        SavePaths_SetSavePrefix("");
    }

    // Writes the bytes compressed, as the recorder saves them.
    static void SaveCompressed(const char* name, const std::vector<int32_t>& words, const std::string& tail = "") {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        IBuffer buffer(int(bytes.size()), buffer_grow, 1);
        buffer.WriteBytes(bytes.data(), 1, int(bytes.size()));
        int size = 0;
        uint8_t* compressed = buffer.Compress(0, -1, &size);
        ASSERT_NE(compressed, nullptr);
        LoadSave_WriteSaveFile(name, compressed, size);
        MemoryManager_Free(compressed);
    }
};

TEST_F(InputRecorderTest, AKeyboardRecordingPlaysBackItsKeysAndRandomSequenceWhileTheMouseStaysLive) {
    InputRecorder& recorder = g_InputRecorder;
    // Seeded before recording starts, so the two numbers drawn after it begin the sequence that
    // Load must bring back.
    Random_SetSeed(42);
    recorder.StartRecording(INPUT_RECORD_KEYBOARD);
    const uint32_t first = Random_Next(), second = Random_Next();
    // Three updates give three frames: A pressed, A held with no new edge, A released.
    IO_OnKeyDown(kA, false);
    IO_Update();
    IO_Update();
    IO_OnKeyUp(kA);
    IO_Update();
    recorder.Save("keys.rec");
    EXPECT_EQ(recorder.recordBuffer, -1) << "a saved recording lets its buffer go";
    EXPECT_FALSE(recorder.recording);

    // A different seed moves the generator away, so matching numbers below must come from the
    // state Load restores.
    Random_SetSeed(7);
    ReportCapture capture;
    recorder.Load("keys.rec");
    EXPECT_TRUE(Said(capture, "Found input playback of 3 frames"));
    EXPECT_EQ(Random_Next(), first) << "the random generator is back where recording began";
    EXPECT_EQ(Random_Next(), second);

    recorder.StartPlayback();
    // B goes down live and is not released, so it can show both sides: hidden while the recording
    // plays, held again once it ends.
    IO_OnKeyDown(kB, false);
    IO_OnMouseMove(33, 44);
    IO_Update();
    EXPECT_EQ(IO_KeyPressed(kA), 1);
    EXPECT_EQ(IO_KeyDown(kB), 0) << "recorded keys replace live ones";
    EXPECT_EQ(IO_GetWindowMouseX(0), 33) << "the mouse was not recorded and stays live";
    IO_Update();
    EXPECT_EQ(IO_KeyDown(kA), 1);
    EXPECT_EQ(IO_KeyPressed(kA), 0);
    IO_Update();
    EXPECT_EQ(IO_KeyReleased(kA), 1);
    // The third frame is the last recorded one, yet playing stays set until a fourth update finds
    // nothing left to read.
    EXPECT_TRUE(recorder.playing);
    IO_Update();
    EXPECT_FALSE(recorder.playing);
    EXPECT_TRUE(Said(capture, "Ending playback as we have reached the end of the buffer"));
    EXPECT_EQ(IO_KeyDown(kB), 1) << "live keys are back";
}

TEST_F(InputRecorderTest, ARecordingWithNothingInItEndsInTheFirstFrameAndRecordingExcludesPlaying) {
    InputRecorder& recorder = g_InputRecorder;
    ReportCapture capture;
    // Flags of 0 select no input to record, but the one IO_Update below is still counted, so the
    // file reports 1 frame while holding no frame data.
    recorder.StartRecording(0);
    recorder.StartRecording(0);
    EXPECT_TRUE(Said(capture, "Input already recording, can't record"));
    recorder.StartPlayback();
    EXPECT_TRUE(Said(capture, "Input already recording, can't playback"));
    IO_Update();
    recorder.Save("empty.rec");
    recorder.Load("empty.rec");
    EXPECT_TRUE(Said(capture, "Found input playback of 1 frames"));
    recorder.StartPlayback();
    recorder.StartRecording(0);
    EXPECT_TRUE(Said(capture, "Input already playing back, can't record"));
    IO_Update();
    EXPECT_FALSE(recorder.playing);
    EXPECT_TRUE(Said(capture, "Ending playback as we have reached the end of the buffer"));
}

TEST_F(InputRecorderTest, DamagedRecordingsAreRefusedAndPlayNothing) {
    // A header of flags 4 and one frame of keyboard values, each a valid value to play.
    auto recording = [](int32_t version, int32_t frames, int32_t flags, int32_t framesPresent) {
        // The header comes to 22 words: 3 here, 16 filled with the value 3 up to a length of 19,
        // then the 3 inserted next. One frame adds 773 words, so a sound one-frame file has 795
        // before its name.
        std::vector<int32_t> words = {version, 1, 2};
        words.resize(19, 3);  // version, seed, index and the 16 state words
        words.insert(words.end(), {0, frames, flags});
        for (int32_t f = 0; f < framesPresent; ++f) {
            std::vector<int32_t> frame(773, 1);
            words.insert(words.end(), frame.begin(), frame.end());
        }
        return words;
    };
    struct Case {
        const char* name;
        std::vector<int32_t> words;
        std::string tail;  // the name and what follows it
        const char* line;
    };
    // Holds just the terminator, an empty name that is properly ended; built by length because a
    // plain literal would stop at the zero. The case with "abc" has no such byte.
    const std::string name(1, '\0');
    const Case cases[] = {
        {"a wrong version", recording(20816, 1, 4, 1), name, "Version mismatch in input playback 20816 to 20817"},
        {"fewer frames than counted", recording(20817, 2, 4, 1), name, "does not match"},
        {"more frames than counted", recording(20817, 1, 4, 2), name, "does not match"},
        {"a negative frame count", recording(20817, -1, 4, 0), name, "does not match"},
        {"a name without its end", recording(20817, 0, 4, 0), "abc", "its name has no end"},
        {"unknown flags", recording(20817, 1, 12, 1), name, "unknown flags"},
        {"a header cut short", {20817, 1, 2}, "", "truncated"},
    };
    for (const Case& c : cases) {
        InputRecorder& recorder = g_InputRecorder;
        IO_Shutdown();
        IO_Init();
        IO_Update();  // the first poll seeds the pending side
        SaveCompressed("bad.rec", c.words, c.tail);
        // A known state to compare with: a refused file must not leave its own seed and state
        // words behind.
        Random_SetSeed(5);
        RandomState before;
        Random_SaveState(&before);
        ReportCapture capture;
        recorder.Load("bad.rec");
        EXPECT_TRUE(Said(capture, c.line)) << c.name << ": " << (capture.Lines().empty() ? "" : capture.Lines().back());
        EXPECT_FALSE(Said(capture, "Found input playback")) << c.name;
        RandomState after;
        Random_SaveState(&after);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.name << ": the random state stays";
        recorder.StartPlayback();
        IO_Update();
        EXPECT_FALSE(recorder.playing) << c.name << ": playback ends at once";
        EXPECT_EQ(IO_KeyDown(kA), 0) << c.name;
    }

    ReportCapture capture;
    // The 14 bytes are the text without its terminator; they reach the file as they are, so
    // decompression is the step that fails.
    LoadSave_WriteSaveFile("raw.rec", "not compressed", 14);
    g_InputRecorder.Load("raw.rec");
    EXPECT_TRUE(Said(capture, "Unable to decompress input playback raw.rec"));
    g_InputRecorder.Load("missing.rec");
    EXPECT_TRUE(Said(capture, "Unable to load file unable to playback input missing.rec"));
}

}  // namespace
