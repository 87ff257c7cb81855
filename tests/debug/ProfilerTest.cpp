/*
 * Checks the profiler from its markers to its outputs: the entry tree, the text dump, the debugger
 * report, the history words and the file written at intervals. A test starts profiling, opens a
 * frame, nests begin and end markers while it moves the clock by hand, closes the frame and then
 * reads one of those outputs. Start has to come before SetEnabled, and each marker has to end
 * before its parent does. Console output is collected line by line, so that messages can be
 * checked as well.
 */
#include "debug/profiling/Profiler.h"
#include "debug/profiling/ProfilerDump.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The profiler reads the clock twice per marker; a clock that only the test moves keeps its own
// overhead at 0, so every figure is exact.
int64_t s_now = 1000;
int64_t ReadClock() { return s_now; }
// Waiting moves the clock straight to the due time, and a due time already past leaves it alone,
// so time never runs backwards.
void WaitClock(int64_t due) { s_now = std::max(s_now, due); }

// Points at the running fixture's lines_ and is null between tests, because a plain callback
// function cannot reach the fixture itself.
std::vector<std::string>* s_lines = nullptr;
void CollectLine(const char* text) {
    if (s_lines) s_lines->push_back(text);
}

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timing_SetDevice({ReadClock, WaitClock});
        // A frame that starts at 0 would read as one that was not profiled.
        s_now += 1000;
        s_lines = &lines_;
        Console_SetOutputCallback(CollectLine);
    }
    void TearDown() override {
        // The profiler is shut down while the test clock and the line collector are still
        // installed, so whatever it reads or prints on the way out still goes to them.
        Profiler::Shutdown();
        Console_SetOutputCallback(nullptr);
        s_lines = nullptr;
        Timing_SetDevice({nullptr, nullptr});
    }

    // Profiling on as a dump would switch it, without an interval that writes one.
    static void StartProfiling() { Profiler::Start(nullptr, 0, "game.win", true), Profiler::SetEnabled(true); }

    // Records one complete child of whichever marker is open. The clock moves between begin and
    // end, so the micros also count towards all the markers open around it.
    static void Marker(uint32_t kind, uint32_t id, int64_t micros) {
        Profiler_BeginMarker(kind, id);
        s_now += micros;
        Profiler_EndMarker();
    }

    // The totals as the debugger receives them.
    struct Report {
        int32_t frames = 0;
        float frameMs = 0, stepMs = 0, gapMs = 0;
        int32_t entries = 0;
    };
    // Decodes the fixed start of a report: the frame count at byte 0, three floats at 4, 8 and 12,
    // and the entry count at 16. A report of no frames is only 4 bytes long, so the early return
    // keeps the later copies from reading past its end.
    static Report Read(const std::vector<uint8_t>& bytes) {
        Report r;
        std::memcpy(&r.frames, bytes.data(), 4);
        if (r.frames == 0) return r;
        std::memcpy(&r.frameMs, bytes.data() + 4, 4);
        std::memcpy(&r.stepMs, bytes.data() + 8, 4);
        std::memcpy(&r.gapMs, bytes.data() + 12, 4);
        std::memcpy(&r.entries, bytes.data() + 16, 4);
        return r;
    }
    std::vector<std::string> lines_;
};

TEST_F(ProfilerTest, OneBuiltinUnderTwoParentsIsTwoEntriesAndOneDumpRow) {
    StartProfiling();
    Profiler::BeginFrame();
    Profiler_BeginMarker(PROFILER_INTERNAL, PROFILE_HANDLE_STEP);
    Marker(PROFILER_INTERNAL, PROFILE_HANDLE_ALARM, 100);
    Marker(PROFILER_INTERNAL, PROFILE_HANDLE_ALARM, 50);
    Profiler_EndMarker();
    Profiler_BeginMarker(PROFILER_INTERNAL, PROFILE_HANDLE_OTHER);
    Marker(PROFILER_INTERNAL, PROFILE_HANDLE_ALARM, 300);
    Profiler_EndMarker();
    Profiler::EndFrame();

    const std::vector<ProfilerEntry>& entries = Profiler::Entries();
    // Entries stand in the order they were first met: 0 root, 1 step, 2 alarm under step, 3 other,
    // 4 alarm under other. The second alarm under the step adds to entry 2 instead of making a new
    // one.
    ASSERT_EQ(entries.size(), 5u) << "root, two parents, the child under each";
    EXPECT_EQ(entries[0].firstChild, 1);
    EXPECT_EQ(entries[1].nextSibling, 3) << "the second parent follows the first";
    EXPECT_EQ(entries[1].firstChild, 2);
    EXPECT_EQ(entries[2].calls, 2u);
    EXPECT_EQ(entries[2].ticks, 150u);
    EXPECT_EQ(entries[1].ticks, 150u) << "a parent's time includes its children";
    EXPECT_EQ(entries[4].ticks, 300u);

    // One frame of 450 us is passed in. The alarm's two entries merge into one row of 150 + 300 =
    // 450 us and 2 + 1 = 3 calls.
    const std::string text = ProfileDump_Text({"d", "game.win", Profiler::Entries(), 1, 450, 0, 0, 0});
    std::istringstream in(text);
    std::string line;
    int alarmRows = 0;
    std::vector<std::string> rows;
    bool table = false;
    while (std::getline(in, line)) {
        // The row is taken before the flag is set, so the column header itself is not counted as a
        // row. Cutting at the first space leaves the bracketed name.
        if (table) rows.push_back(line.substr(0, line.find(' ')));
        if (line.rfind("CALL", 0) == 0) table = true;
        if (line.rfind("[HandleAlarm]", 0) == 0) {
            ++alarmRows;
            EXPECT_NE(line.find("0.450"), std::string::npos) << line << ": 450 us in one frame";
            EXPECT_NE(line.find(" 3.000"), std::string::npos) << line << ": three calls in one frame";
        }
    }
    EXPECT_EQ(alarmRows, 1);
    // The whole times are 450, 300 and 150 us. Comparing the full list also shows that the root
    // gets no row of its own.
    EXPECT_EQ(rows, (std::vector<std::string>{"[HandleAlarm]", "[HandleOther]", "[HandleStep]"})) << "heaviest first";
}

TEST_F(ProfilerTest, DumpHeaderAndAveragesFollowTheProfiledFrames) {
    struct Case {
        const char* name;
        int32_t frames;
        int64_t frameTotal, stepTotal;
        const char* frameAverage;
        const char* stepAverage;
    };
    // Totals are in microseconds and the dump prints milliseconds: 33000 us over 2 frames average
    // 16.50 ms. With no frames the averages have to read 0.00, not the result of a division by
    // zero.
    const Case cases[] = {
        {"one frame of 16 ms", 1, 16000, 4000, "16.00", "4.00"},
        {"no profiled frame", 0, 0, 0, "0.00", "0.00"},
        {"two frames", 2, 33000, 1000, "16.50", "0.50"},
    };
    // This root carries no time, so the figures in the header can only come from the totals passed
    // beside it.
    const std::vector<ProfilerEntry> root{{0, 0, 0, -1, -1, 0}};
    for (const Case& c : cases) {
        const std::string text = ProfileDump_Text({"d", "/games/data.win", root, c.frames, c.frameTotal, c.stepTotal, 0, 0});
        std::istringstream in(text);
        std::string header, blank, count, total, frame, step, empty, columns;
        std::getline(in, header), std::getline(in, blank), std::getline(in, count), std::getline(in, total);
        std::getline(in, frame), std::getline(in, step), std::getline(in, empty), std::getline(in, columns);
        EXPECT_EQ(header, "/games/data.win (Win32)") << c.name;
        EXPECT_EQ(blank, "") << c.name;
        EXPECT_EQ(count, "Frame Count:                   " + std::to_string(c.frames)) << c.name;
        EXPECT_EQ(total, "Frame total ms:                " + std::to_string(c.frameTotal / 1000)) << c.name;
        EXPECT_EQ(frame, std::string("Average frame time(ms):        ") + c.frameAverage) << c.name;
        EXPECT_EQ(step, std::string("Average step time(ms):         ") + c.stepAverage) << c.name;
        EXPECT_EQ(empty, "") << c.name;
        EXPECT_EQ(columns.rfind("CALL ", 0), 0u) << c.name;
        EXPECT_NE(columns.find("MS/FRAME     MS/CALL      CALLS/FRAME"), std::string::npos) << c.name;
    }
}

TEST_F(ProfilerTest, AFramePausedIsNotProfiledAndAddsNoGap) {
    StartProfiling();
    Profiler::BeginFrame();
    s_now += 10000;
    Profiler::EndFrame();
    s_now += 6000;  // the gap to the next profiled frame: 16 ms
    Profiler::BeginFrame();
    s_now += 10000;
    Profiler::EndFrame();

    // The pause covers one whole frame of 50 ms. It must not show up in the frame count or the
    // frame time.
    Profiler::SetPaused(true);
    s_now += 6000;
    Profiler::BeginFrame();
    EXPECT_FALSE(ProfilerActive);
    s_now += 50000;
    Profiler::EndFrame();
    Profiler::SetPaused(false);
    s_now += 1000;
    Profiler::BeginFrame();
    s_now += 10000;
    Profiler::EndFrame();

    std::vector<uint8_t> bytes;
    Profiler::SendToDebugger(bytes);
    const Report report = Read(bytes);
    EXPECT_EQ(report.frames, 3);
    EXPECT_FLOAT_EQ(report.frameMs, 30.0f);
    // A gap runs from the start of one profiled frame to the start of the next: 10 + 6 = 16 ms for
    // the first two. Counting across the pause would add another 10 + 6 + 50 + 1 = 67 ms.
    EXPECT_FLOAT_EQ(report.gapMs, 16.0f) << "the frame after the paused one adds no gap";

    std::vector<uint8_t> again;
    Profiler::SendToDebugger(again);
    // With the counts back at zero the second report is the frame count alone, four zero bytes.
    EXPECT_EQ(again, std::vector<uint8_t>(4, 0)) << "the report starts the counts afresh";
}

TEST_F(ProfilerTest, ReportInsideAFrameOrBeforeStartIsOneZeroAndKeepsTheCounts) {
    std::vector<uint8_t> bytes;
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    EXPECT_FALSE(ProfilerActive) << "enabling before start does nothing";
    Profiler::SendToDebugger(bytes);
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));

    StartProfiling();
    Profiler::BeginFrame();
    s_now += 2000;
    Profiler::EndFrame();
    // This frame stays open while the report is asked for. The short reply must leave the first
    // frame's count in place, so that both frames appear in the report made after EndFrame.
    Profiler::BeginFrame();
    bytes.clear();
    Profiler::SendToDebugger(bytes);
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0)) << "inside a frame";
    s_now += 2000;
    Profiler::EndFrame();
    bytes.clear();
    Profiler::SendToDebugger(bytes);
    EXPECT_EQ(Read(bytes).frames, 2) << "the counts were kept";
}

TEST_F(ProfilerTest, HistoryHoldsTheWordsOfEachFrame) {
    Profiler::Start(nullptr, 0, "game.win", false);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Profiler::BeginStep();
    Marker(PROFILER_BUILTIN, 7, 300);
    s_now += 200;
    Profiler::EndStep();
    s_now += 100;
    Profiler::EndFrame();

    // A frame is three words followed by three for each entry: id, ticks and links. The links word
    // holds the next sibling in its high 16 bits and the first child in its low 16, with 0xFFFF
    // for none. The step lasts 300 + 200 = 500 us, and the 100 us after it bring the frame to 600.
    const std::vector<int32_t> expected = {
        600, 500, 3,                               // frame time, step time, entries
        0, 0, int32_t(uint32_t(0xFFFF) << 16 | 1),  // root: no sibling, first child 1
        600021, 500, int32_t(0xFFFF0002u),          // [DoAStep]: first child 2
        7, 300, int32_t(0xFFFFFFFFu),               // builtin 7: no child, no sibling
    };
    EXPECT_EQ(Profiler::History(), expected);

    Profiler::BeginFrame();
    Profiler::EndFrame();
    // The empty frame still writes all three known entries: 3 + 3 * 3 = 12 words. Word 7 of it is
    // the ticks of the second entry, the step, after 3 header words, 3 for the root and the step's
    // id.
    ASSERT_EQ(Profiler::History().size(), expected.size() + 12);
    EXPECT_EQ(Profiler::History()[expected.size() + 7], 0) << "the step's ticks were this frame's only";
}

// The heap blocks and pool elements the memory manager holds.
int64_t LiveAllocations() {
    int64_t live = MemoryManager_GetCounters().heapBlocks;
    MemoryManagerPoolInfo pool;
    // Pools are numbered from 0, and the first index without a pool ends the loop.
    for (int i = 0; MemoryManager_GetPoolInfo(i, &pool); ++i) live += pool.elementsInUse;
    return live;
}

TEST_F(ProfilerTest, MarkersAllocateNothingAfterWarmUp) {
    StartProfiling();
    const auto frame = [] {
        Profiler::BeginFrame();
        // Makes 200 code entries, each with a chain of 15 nested builtins below it: 3200 entries
        // besides the root.
        for (uint32_t id = 0; id < 200; ++id) {
            Profiler_BeginMarker(PROFILER_CODE, id);
            for (uint32_t depth = 0; depth < 15; ++depth) Profiler_BeginMarker(PROFILER_BUILTIN, depth);
            for (uint32_t depth = 0; depth < 15; ++depth) Profiler_EndMarker();
            Profiler_EndMarker();
        }
        Profiler::EndFrame();
    };
    // The first frame may allocate, since it creates the entries. The ten that follow repeat the
    // same ids under the same parents, so they find every entry already there.
    frame();
    const int64_t before = LiveAllocations();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(LiveAllocations(), before);
}

// A builtin that takes 40 us of the test's clock, and one that takes 10 us and then throws.
void Builtin_Slow(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { s_now += 40; }
void Builtin_Throws(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    s_now += 10;
    throw std::runtime_error("raised by the builtin");
}

// Builtin calls are marked only while a profile is taken, and a builtin that throws still ends
// its marker and gives back the current builtin.
TEST_F(ProfilerTest, BuiltinCallsAreMarkedOnlyWhileProfiling) {
    // The count before adding is the index that the next function receives, so "slow" gets this
    // one and "throws" the one after it.
    const int32_t slow = Builtin_Count();
    Code_Function_Add("slow", Builtin_Slow, 0);
    Code_Function_Add("throws", Builtin_Throws, 0);
    RValue result;
    Value_InitUnset(&result);
    VM_CallBuiltin(nullptr, nullptr, result, 0, slow, nullptr);  // before profiling: no entry

    StartProfiling();
    Profiler::BeginFrame();
    VM_CallBuiltin(nullptr, nullptr, result, 0, slow, nullptr);
    // If the throw left its marker open, the next call to slow would be recorded below it as a
    // fourth entry instead of adding to entry 1.
    EXPECT_THROW(VM_CallBuiltin(nullptr, nullptr, result, 0, slow + 1, nullptr), std::runtime_error);
    EXPECT_EQ(Builtin_Current, nullptr);
    VM_CallBuiltin(nullptr, nullptr, result, 0, slow, nullptr);
    Profiler::EndFrame();
    Code_Function_FreeAll();

    const std::vector<ProfilerEntry>& entries = Profiler::Entries();
    ASSERT_EQ(entries.size(), 3u) << "root and the two builtins side by side: the throw closed its marker";
    // The key carries the marker's kind in its top four bits and the id below them.
    EXPECT_EQ(entries[1].key, (PROFILER_BUILTIN << 28) | uint32_t(slow));
    EXPECT_EQ(entries[1].calls, 2u);
    // Two profiled calls of 40 us each; the call made before profiling would have brought it to
    // 120.
    EXPECT_EQ(entries[1].ticks, 80u);
    EXPECT_EQ(entries[2].key, (PROFILER_BUILTIN << 28) | uint32_t(slow + 1));
    EXPECT_EQ(entries[2].calls, 1u);
    EXPECT_EQ(entries[2].ticks, 10u);
    EXPECT_EQ(entries[1].nextSibling, 2);
}

// Adds a temporary folder for tests that write a dump. The process id in its name keeps test
// processes running side by side out of each other's files.
class ProfileFileTest : public ProfilerTest {
protected:
    void SetUp() override {
        ProfilerTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("profiler-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The base class shuts the profiler down first, so the folder is removed only after
        // profiling has ended.
        ProfilerTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(ProfileFileTest, DumpEveryIntervalReplacesTheFileWhole) {
    const std::string path = (folder_ / "profile.txt").string();
    // Given a path, Start is enough to begin profiling; SetEnabled is not called here.
    Profiler::Start(path.c_str(), 1, "game.win", true);
    for (int i = 0; i < 130; ++i) {
        Profiler::BeginFrame();
        Marker(PROFILER_INTERNAL, PROFILE_DO_A_STEP, 1000);
        s_now += 15000;
        Profiler::EndFrame();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Frames of 16 ms: a dump once more than a second has passed since the first frame's end, at
    // frames 64 and 127.
    EXPECT_NE(text.find("Frame Count:                   127\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[DoAStep]"), std::string::npos);
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "Dumping profile data to " + path + "\n"), lines_.end());

    // Writes at once without waiting for the interval, so the file also takes in the three frames
    // since the last dump.
    Profiler::DumpIfActive();
    std::ifstream last(path);
    std::string lastText((std::istreambuf_iterator<char>(last)), {});
    EXPECT_NE(lastText.find("Frame Count:                   130\n"), std::string::npos) << "totals since the start";
}

TEST_F(ProfileFileTest, AFileThatCannotOpenIsNamedAndProfilingGoesOn) {
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const std::string path = (folder_ / "missing" / "profile.txt").string();
    Profiler::Start(path.c_str(), 1, "game.win", true);
    Profiler::DumpIfActive();
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), "...FAILED to open file\n"), lines_.end());
    Profiler::BeginFrame();
    EXPECT_TRUE(ProfilerActive);
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::FrameCount(), 1);
}

}  // namespace
