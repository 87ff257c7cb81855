/*
 * Checks the debug overlay from its parts up to a running game. The first tests run overlay frames
 * against a hand-driven clock and count the vertices that come out; others cover the key table,
 * the frame graph in a private ImGui context and the trimming of the log. The last two boot a
 * small game, turn a display on through a builtin and look at the counters, the batches and a
 * dumped frame. Settings, log, clock and the dump variable are process-wide, so the tests set them
 * back when they finish.
 */
#include "debug/overlay/DebugOverlay.h"
#include "debug/overlay/OverlayKeys.h"
#include "debug/overlay/OverlayWindows.h"
#include "platform/displaydevice/FrameDump.h"
#include "support/GameHarness.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include "core/startup/RunnerSettings.h"
#include "debug/profiling/DebugTiming.h"
#include "graphics/drawing/DebugDraw.h"
#include "runtime/threads/Timing.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <string>

namespace {

// Time in microseconds, moved by the tests alone. It is not reset between tests and just goes
// forward, so a check may rely on differences but not on the value itself.
int64_t s_now = 0;
int64_t ReadClock() { return s_now; }

class DebugOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock goes in before the overlay starts, so that any time the overlay reads comes
        // from s_now.
        Timing_SetDevice({ReadClock, nullptr});
        DebugOverlay_Init();
    }
    void TearDown() override {
        DebugOverlay_Shutdown();
        g_RunnerSettings.debugOverlayFlags = 0;
        // Takes whatever is still queued and drops it, so that it does not show up in the next
        // test's frame.
        Debug_TakeDrawBatch();
        Timing_SetDevice({nullptr, nullptr});
    }
    // Runs one overlay frame of 20 ms and returns the number of vertices it sent. The clock moves
    // between begin and end, which makes the frame rate 1000000 / 20000 = 50.
    int32_t FrameVertices() {
        capture.Clear();
        DebugOverlay_BeginFrame();
        s_now += 20000;
        DebugOverlay_EndFrame();
        int32_t count = 0;
        for (const CapturedBatch& batch : capture.Take()) count += batch.count;
        return count;
    }
    BatchCapture capture;
};

TEST_F(DebugOverlayTest, WithoutFlagsNothingDrawsButTheFrameRateIsKept) {
    g_RunnerSettings.debugOverlayFlags = 0;
    EXPECT_EQ(FrameVertices(), 0);
    EXPECT_FLOAT_EQ(DebugOverlay_FrameRate(), 50.0f);
}

TEST_F(DebugOverlayTest, TheDisplayFlagsDrawTheirDisplays) {
    for (const uint32_t flag : {kOverlayAudioDebug, kOverlayTextureGroups}) {
        SCOPED_TRACE(flag);
        g_RunnerSettings.debugOverlayFlags = kOverlayOn | flag;
        EXPECT_GT(FrameVertices(), 0);
        // Debug drawing is queued first and drawn later. An empty queue after the frame shows that
        // the overlay drew it within that frame.
        EXPECT_TRUE(Debug_TakeDrawBatch().empty()) << "the queue was drawn";
    }
}

TEST(DebugOverlayKeysTest, GenericModifiersAndLocksHaveNoKeyAndNamedKeysDo) {
    struct Case {
        int32_t code;
        OverlayKey key;
    };
    // Codes 16 to 18 stand for shift, control and alt without a side and map to nothing; the sided
    // codes such as 160 and 165 do map. The letters and function keys are tested at both ends of
    // their ranges, and -1 and 256 lie just outside the codes a byte can hold.
    const Case cases[] = {
        {16, OverlayKey::None},  {17, OverlayKey::None},       {18, OverlayKey::None},      {20, OverlayKey::None},
        {144, OverlayKey::None}, {145, OverlayKey::None},      {93, OverlayKey::None},      {108, OverlayKey::None},
        {'A', OverlayKey::A},    {'Z', OverlayKey::Z},         {'0', OverlayKey::Key0},     {112, OverlayKey::F1},
        {123, OverlayKey::F12},  {160, OverlayKey::LeftShift}, {165, OverlayKey::RightAlt}, {110, OverlayKey::KeypadDecimal},
        {111, OverlayKey::KeypadDivide}, {222, OverlayKey::Apostrophe}, {186, OverlayKey::Semicolon}, {-1, OverlayKey::None},
        {256, OverlayKey::None},
    };
    for (const Case& c : cases) EXPECT_EQ(DebugOverlay_MapKey(c.code), c.key) << c.code;
    EXPECT_EQ(DebugOverlay_KeyCode(OverlayKey::Tab), 9);
}

// The frame graph in an ImGui context of its own, fed frames of the overlay's timing.
class FpsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_SetDevice({ReadClock, nullptr});
        DebugTiming_Reset();
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither reads nor writes its window settings, so an earlier
        // run cannot influence the layout.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        unsigned char* pixels;
        int width, height;
        // Called for its side effect: it builds the font atlas, a job that normally falls to a
        // renderer. The pixels are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    void TearDown() override {
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
        DebugTiming_Reset();
        Timing_SetDevice({nullptr, nullptr});
    }
    // One frame with the named markers inside the root, each 1 ms long.
    void Frame(std::initializer_list<const char*> names) {
        // The timing frame is opened, filled and closed before the window draws, so the graph
        // works on a finished frame.
        DebugTiming_BeginFrame();
        for (const char* name : names) {
            DebugOverlay_BeginTiming(0xFF00FF00, name);
            s_now += 1000;
            DebugOverlay_EndTiming();
        }
        DebugTiming_EndFrame();
        // ImGui needs a time step above zero from its second frame on, and no platform layer
        // supplies one here.
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        window.Draw();
        ImGui::Render();
    }
    OVFPSWindow window;
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_ = nullptr;
};

TEST_F(FpsWindowTest, NothingInTheFirstFiveFramesAndANewMarkerCountStartsOver) {
    window.visible = true;
    // The first five frames are neither plotted nor drawn. The sixth and seventh, below, are the
    // two that count.
    for (int i = 0; i < 5; ++i) Frame({"Update", "Draw"});
    EXPECT_EQ(window.plottedFrames, 0);
    EXPECT_EQ(ImGui::GetDrawData()->TotalVtxCount, 0) << "no window drawn";
    Frame({"Update", "Draw"});
    Frame({"Update", "Draw"});
    EXPECT_EQ(window.plottedFrames, 2);
    EXPECT_EQ(window.historyStarts, 1);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    // Going from two markers to three starts the history over. The next frame has three as well,
    // so the number of starts stays at 2.
    Frame({"Update", "Draw", "Text"});
    EXPECT_EQ(window.historyStarts, 2) << "a third marker";
    Frame({"Update", "Draw", "Text"});
    EXPECT_EQ(window.historyStarts, 2);
}

TEST(OverlayLogTest, TheLogKeepsItsNewestLinesWithinAMegabyte) {
    OverlayLog_Clear();
    // With the digit and the line break a line is 1001 bytes. 3000 of them make about three
    // megabytes, so the log has to drop old lines to stay within 1048576 bytes.
    const std::string line(999, 'x');
    for (int i = 0; i < 3000; ++i) OverlayLog_Append((line + char('0' + i % 10) + "\n").c_str());
    const std::string text = OverlayLog_Text();
    EXPECT_LE(text.size(), size_t(1) << 20);
    EXPECT_GE(text.size(), size_t(1) << 19);
    // A remainder would mean that a line had been cut in the middle when old text was dropped.
    EXPECT_EQ(text.size() % 1001, 0u) << "whole lines only";
    // The last line appended has i = 2999 and so ends in 9; the final character is the line break,
    // which puts the digit one before it.
    EXPECT_EQ(text[text.size() - 2], '9') << "the newest line is last";
    OverlayLog_Clear();
}

// The probe game with one obj_counter, which never ends the game.
std::string WriteQuietGame(const std::string& folder) {
    probe::FixtureChanges changes;
    // Replaces the probe game's objects and rooms entirely: one object with a create event and one
    // room with a single instance left at its defaults.
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects, std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef counter;
        counter.name = "obj_counter";
        counter.events = {{0, 0, probe::COUNTER_CREATE}};
        objects = {counter};
        datafile::RoomDef room;
        room.name = "rm_counter";
        room.instances.resize(1);
        rooms = {room};
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// The game with the overlay shown from its first step: the menu bar and the frame graph over it.
TEST(DebugOverlayRunTest, ShownOverlayDrawsItsWindowsOverTheGame) {
    const std::string folder = probe::MakeTestFolder("debug-overlay");
    const std::string dump = folder + "/frame10.png";
    // The value is the frame number, a colon and the path. The restart after it makes the frame
    // dump take up the new setting.
    setenv("RUNNER_DUMP_FRAME", ("10:" + dump).c_str(), 1);
    platform::FrameDump_Restart();
    {
        harness::GameHarness game{harness::Options(WriteQuietGame(folder))};
        ASSERT_TRUE(game.boot());
        game.call("show_debug_overlay", {harness::Value::Of(1)});
        // Twelve steps run past frame 10, the one to be dumped.
        game.run(12);
        const OVFPSWindow* fps = DebugOverlay_FpsWindow();
        ASSERT_NE(fps, nullptr);
        EXPECT_EQ(fps->plottedFrames, 12 - 5) << "nothing in the first five frames";
        EXPECT_EQ(fps->historyStarts, 1) << "the same markers every frame";
        EXPECT_FALSE(DebugOverlay_FrameOpen()) << "every frame was rendered";
        EXPECT_GT(DebugTiming_Counters.vertexBatches, 0u) << "the device counts the frame's draws";
    }
    // The variable belongs to the whole process; clearing it and restarting keeps later tests from
    // dumping frames.
    unsetenv("RUNNER_DUMP_FRAME");
    platform::FrameDump_Restart();
    EXPECT_TRUE(std::filesystem::exists(dump)) << dump;
}

// The sync-group display of the audio debug flag, in the debug font over the game.
TEST(DebugOverlayRunTest, AudioSyncGroupDebugDrawsItsLineOverTheGame) {
    const std::string folder = probe::MakeTestFolder("sync-group-debug");
    const std::string dump = folder + "/frame3.png";
    setenv("RUNNER_DUMP_FRAME", ("3:" + dump).c_str(), 1);
    platform::FrameDump_Restart();
    {
        harness::GameHarness game{harness::Options(WriteQuietGame(folder))};
        ASSERT_TRUE(game.boot());
        game.call("audio_sync_group_debug", {harness::Value::Of(0)});
        EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, kOverlayOn | kOverlayAudioDebug);
        // Created after the boot, so it does not see what was drawn while the game started.
        BatchCapture capture;
        game.run(1);
        int32_t glyphs = 0;
        for (const CapturedBatch& batch : capture.Take()) glyphs += batch.count;
        // The text is drawn five times, four for the outline and once for itself, with six
        // vertices, or two triangles, for each glyph. With 15 characters that is at least 5 * 6 *
        // 15 = 450.
        EXPECT_GE(glyphs, 5 * 6 * int32_t(std::strlen("AudioSyncCount0"))) << "the line and its outline";
        capture.Clear();
        // One step has been run already, so two more reach frame 3, which is the one to be dumped.
        game.run(2);
    }
    unsetenv("RUNNER_DUMP_FRAME");
    platform::FrameDump_Restart();
    EXPECT_TRUE(std::filesystem::exists(dump)) << dump;
}

}  // namespace
