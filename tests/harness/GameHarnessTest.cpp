/*
 * Drives a small probe game in process through a harness and checks what can be seen from outside:
 * console lines, instance and global variables, the room, save files and polled pads. Each harness
 * test writes a game holding one counter object, boots a harness on it and then advances whole
 * frames, so expected values are frame counts that add up from one call to the next. Keys, mouse
 * and pads come from text scripts whose lines name the frame they act on. Those scripts are also
 * written back, shifted, cut off and checked for faults, and one is replayed in a separate runner
 * process. Several tests close a harness inside an inner block, because its end matters to what is
 * checked next.
 */
#include "support/GameHarness.h"
#include "support/InputScript.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// The subtype of the counter's key press event. It has to be the key that scripts call VK_RIGHT,
// or the scripted tap would never reach that event.
constexpr int32_t kRight = 39;

// The feature bit of the header that lets Xbox pads be read.
constexpr uint64_t kXboxPadFeature = uint64_t(1) << 2;

// The probe game with one obj_counter in its only room, written to the test's own folder.
std::string WriteCounterGame() {
    // The edit replaces the object and room lists instead of adding to them, so obj_counter is
    // object 0 and rm_counter is room 0. The header is only added to: its other feature bits stay
    // as they were.
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.functionClassifications |= kXboxPadFeature;
        ObjectDef counter;
        counter.name = "obj_counter";
        // Each entry is an event type, its subtype and the probe code that runs for it.
        counter.events = {{0, 0, probe::COUNTER_CREATE}, {3, 1, probe::COUNTER_STEP}, {9, kRight, probe::COUNTER_KEY_PRESS}};
        objects = {counter};
        RoomDef room;
        room.name = "rm_counter";
        // The single instance keeps its default fields. The tests that look up obj_counter rely on
        // those defaults placing that object.
        room.instances.resize(1);
        rooms = {room};
    };
    // The folder is named after the running test, so this must be called from inside a test:
    // GoogleTest has no current test info outside one. Two calls in the same test use the same
    // folder name and write the game again.
    const std::string folder = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string game = folder + "/data.win";
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
    // recorded here and the path is still returned.
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// Matches a whole console line exactly; a line that merely contains the text does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GameHarnessTest, FramesStepTheGameAndItsStateReadsBackByName) {
    harness::GameHarness game{harness::Options(WriteCounterGame())};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.room(), 0);
    EXPECT_TRUE(HasLine(game.console(), "probe: global script self=global other=global argc=0"));

    // The return value is the number of frames that really ran, which is less than the number
    // asked for once the game ends.
    EXPECT_EQ(game.run(5), 5);
    const std::vector<int> counters = game.instances("obj_counter");
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(game.var(counters[0], "frames").Number(), 5);
    EXPECT_EQ(game.global("probe_frames").Number(), 5);
    EXPECT_TRUE(game.var(counters[0], "pressed_at").IsUndefined());
    EXPECT_TRUE(game.instances("obj_missing").empty());

    // The second argument is the most frames to run. Five have run, so the predicate first holds
    // after three more, far below the limit of 100.
    EXPECT_TRUE(game.run_until([&] { return game.global("probe_frames").Number() >= 8; }, 100));
    EXPECT_EQ(game.global("probe_frames").Number(), 8) << "stops on the frame the predicate first holds";
    // A predicate that never holds uses up the whole limit and returns false: 8 + 3 = 11 frames,
    // the number the next run is counted from.
    EXPECT_FALSE(game.run_until([] { return false; }, 3));
    EXPECT_EQ(game.global("probe_frames").Number(), 11);

    EXPECT_EQ(game.run(100), probe::COUNTER_LAST_FRAME - 11) << "no frame runs after the game ended";
    EXPECT_FALSE(game.running());
    // The game has ended by now, so this also shows that builtins can still be called on a harness
    // that is no longer running.
    EXPECT_EQ(game.call("string_upper", {harness::Value::Of("abc")}).Text(), "ABC") << "a builtin by name";
}

// The seed is the harness's: two runs draw the same numbers.
TEST(GameHarnessTest, BootSeedsTheRandomGeneratorWithOne) {
    // Declared outside the block so that the first draw outlives its harness; the second harness
    // is made only after the first is gone.
    double first = 0;
    {
        harness::GameHarness game{harness::Options(WriteCounterGame())};
        ASSERT_TRUE(game.boot());
        first = game.call("random", {harness::Value::Of(1000)}).Number();
    }
    harness::GameHarness game{harness::Options(WriteCounterGame())};
    ASSERT_TRUE(game.boot());
    // The draws are compared exactly, which holds only if both boots leave the generator in the
    // same state.
    EXPECT_EQ(game.call("random", {harness::Value::Of(1000)}).Number(), first);
}

// The value of a builtin global variable, as compiled code reads it.
double BuiltinGlobal(const char* name) {
    // A negative id means that no builtin has this name. The lookup is then skipped and the value
    // stays as initialised.
    const int32_t id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    RValue value;
    Value_InitUnset(&value);
    if (id >= 0) Variable_BuiltIn_Get(nullptr, id, ARRAY_NO_INDEX, &value);
    EXPECT_EQ(Value_Kind(&value), VALUE_REAL) << name;
    // The fallback of -1 fails both kinds of check made on the result, equal to 0 and greater than
    // 0, so a failed read cannot pass for a rate.
    return Value_Kind(&value) == VALUE_REAL ? value.real : -1;
}

// Debug messages are trace lines that the test reads; the measured frame rate starts once frames run.
TEST(GameHarnessTest, DebugMessagesReachTheConsoleAndFramesMeasureTheirRate) {
    harness::GameHarness game{harness::Options(WriteCounterGame())};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(BuiltinGlobal("fps_real"), 0) << "before the first frame";
    // The placeholders are filled by position from the arguments after the text: {0} takes 3,
    // printed without decimals, and {1} takes "five".
    game.call("show_debug_message",
              {harness::Value::Of("level {0} of {1}"), harness::Value::Of(3), harness::Value::Of("five")});
    EXPECT_TRUE(HasLine(game.console(), "level 3 of five"));
    EXPECT_EQ(game.run(3), 3);
    // Only the sign is checked, since the measured rate depends on how fast the machine runs the
    // frames.
    EXPECT_GT(BuiltinGlobal("fps_real"), 0);
}

TEST(GameHarnessTest, AScriptedKeyPressArrivesOnItsFrameInProcessAndThroughPlayback) {
    const std::string data = WriteCounterGame();
    harness::GameHarness game{harness::Options(data, "# one tap of the right arrow\nframe 12 press VK_RIGHT\n")};
    ASSERT_TRUE(game.boot());
    game.run(20);
    EXPECT_EQ(game.var(game.instances("obj_counter")[0], "pressed_at").Number(), 12);
    // The run goes on for eight frames after the tap, so a count of one also shows that the press
    // is not repeated.
    EXPECT_EQ(std::count(game.console().begin(), game.console().end(), "probe: key press right at frame 12"), 1);

    // The same data file is played by a separate runner process, fed with the recording the
    // harness holds for this script.
    const probe::RunResult run = probe::RunRunner({"-game", data, "-playback", game.recordFile()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("probe: key press right at frame 12\n"), std::string::npos) << run.output;
    // The first and last match being the same means one occurrence. With no match both searches
    // would give npos and agree, which is why the check above must come first.
    EXPECT_EQ(run.output.find("key press right"), run.output.rfind("key press right")) << "pressed once";
}

// A run's input written back as a script is the script that drove it: keys held, a click, a drag
// with the mouse moving under it, a key still down at the end, and a key without a script name.
TEST(GameHarnessTest, TheInputOfARunIsWrittenBackAsTheScriptThatDroveIt) {
    // The last '5' in this text must stay the length of the VK_RIGHT hold, because the expected
    // text below is made by replacing exactly that character.
    const std::string script =
        "frame 2 hold D 3\n"
        "frame 3 mouse 10 20\n"
        "frame 4 hold VK_SPACE 1\n"
        "frame 4 click 30 40\n"
        "frame 6 drag 50 60 4\n"
        "frame 8 mouse 55 65\n"
        "frame 11 hold VK_RIGHT 5\n";
    harness::Options options(WriteCounterGame(), script);
    options.writeScript = probe::MakeTestFolder("written-script") + "/run.txt";
    {
        harness::GameHarness game(options);
        ASSERT_TRUE(game.boot());
        // Stopping at frame 12 cuts the last hold short: it starts at frame 11, so only frames 11
        // and 12 of its five are run, and it is written back with length 2.
        EXPECT_EQ(game.run(12), 12);
        // The right arrow is still down after frame 12: it is held to the last frame.
        EXPECT_EQ(game.script(), std::string(script).replace(script.rfind('5'), 1, "2"));
        // Frames count from 1 again, but held keys carry over. The right arrow is down for frames
        // 13 and 14 of the run, which become frames 1 and 2 of the new script.
        game.start_script();
        EXPECT_EQ(game.run(2), 2);
        // A new script starts with the mouse where the run left it.
        EXPECT_EQ(game.script(), "frame 1 mouse 55 65\nframe 1 hold VK_RIGHT 2\n") << "counted again from the start";
    }
    // The file can be read only after the block above has closed, since the harness writes it as
    // it is destroyed.
    EXPECT_EQ(probe::ReadText(options.writeScript), "frame 1 mouse 55 65\nframe 1 hold VK_RIGHT 2\n")
        << "written as the harness ends";

    std::string fault;
    // Only the frame numbers move, 1 to 3 and 5 to 7. Hold lengths, positions, comments and blank
    // lines stay as they are.
    EXPECT_EQ(harness::InputScript_Shift("# entry\nframe 1 hold D 3\n\nframe 5 click 1 2\n", 2, &fault),
              "# entry\nframe 3 hold D 3\n\nframe 7 click 1 2\n");
    EXPECT_EQ(fault, "");
    // Frame 1 moved by -1 would be frame 0, below the first valid frame, so the result is empty
    // and the fault names the line.
    EXPECT_EQ(harness::InputScript_Shift("frame 1 hold D 3\n", -1, &fault), "");
    EXPECT_EQ(fault, "line 1: expected \"frame F ...\" with F + -1 at least 1");

    // Cut off after frame 10: holds and drags end by frame 11, later lines go.
    EXPECT_EQ(harness::InputScript_Until("# run\nframe 2 hold D 30\nframe 4 drag 1 2 5\nframe 9 pad 0 hold a 8\n"
                                         "frame 10 click 3 4\nframe 11 press A\n",
                                         10),
              "# run\nframe 2 hold D 9\nframe 4 drag 1 2 5\nframe 9 pad 0 hold a 2\nframe 10 click 3 4\n");
}

TEST(GameHarnessTest, EachHarnessHasAFreshSaveAreaSeededByTheTest) {
    {
        // The third argument pairs file names with contents, to be put in the save area before the
        // game looks for them.
        harness::GameHarness game{harness::Options(WriteCounterGame(), "", {{"seeded.txt", "hello"}})};
        ASSERT_TRUE(game.boot());
        EXPECT_EQ(game.call("file_exists", {harness::Value::Of("seeded.txt")}).Number(), 1);
        // A slot file as the game writes one: the map text, compressed, saved in the save area.
        const harness::Value map = game.call("ds_map_create");
        game.call("ds_map_add", {map, harness::Value::Of("current_level"), harness::Value::Of("2_14")});
        game.call("ds_map_add", {map, harness::Value::Of("total_deaths"), harness::Value::Of(7)});
        const harness::Value text = game.call("ds_map_write", {map});
        const harness::Value buffer = game.call("buffer_create", {harness::Value::Of(64), harness::Value::Of(1), harness::Value::Of(1)});
        game.call("buffer_write", {buffer, harness::Value::Of(13), text});
        // buffer_tell gives the position just after the written text, so only the bytes in use are
        // compressed and not the buffer's full size.
        const harness::Value packed = game.call("buffer_compress", {buffer, harness::Value::Of(0), game.call("buffer_tell", {buffer})});
        game.call("buffer_save", {packed, harness::Value::Of("1.sav")});
        ASSERT_TRUE(std::filesystem::exists(game.saveArea() + "1.sav"));

        // Reads the slot back the opposite way, from compressed file to map, with text and numbers
        // keeping their kinds.
        const std::map<std::string, harness::Value> slot = game.save_map("1.sav");
        ASSERT_EQ(slot.size(), 2u);
        EXPECT_EQ(slot.at("current_level").Text(), "2_14");
        EXPECT_EQ(slot.at("total_deaths").Number(), 7);
        EXPECT_TRUE(game.save_map("2.sav").empty()) << "a missing slot file";
    }
    // This harness is given no files, so finding neither the seeded file nor the saved slot shows
    // that nothing carries over from the one before.
    harness::GameHarness game{harness::Options(WriteCounterGame())};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.call("file_exists", {harness::Value::Of("1.sav")}).Number(), 0);
    EXPECT_EQ(game.call("file_exists", {harness::Value::Of("seeded.txt")}).Number(), 0);
}

TEST(InputScriptTest, FaultsNameTheirLine) {
    const std::string path = probe::MakeTestFolder("input-script") + "/bad.rec";
    const struct {
        const char* script;
        const char* fault;
    } kCases[] = {
        {"frame 0 press VK_RIGHT", "line 1: expected \"frame F ACTION ...\""},
        {"\nframe 3 press VK_NOPE", "line 2: unknown key VK_NOPE"},
        {"frame 3 hold VK_LEFT", "line 1: no hold length"},
        {"frame 3 hold VK_LEFT 0", "line 1: no hold length"},
        {"frame 3 click 10", "line 1: expected a position X Y"},
        {"frame 3 drag 10 20", "line 1: no drag length"},
        {"frame 3 jump", "line 1: unknown action jump"},
        {"frame 3 press A extra", "line 1: unexpected \"extra\""},
        {"frame 3 pad 16 attach xbox", "line 1: expected \"pad P ACTION ...\""},
        {"frame 3 pad 0 attach wheel", "line 1: expected xbox or generic"},
        {"frame 3 pad 0 attach generic\nframe 4 pad 0 hold a 2", "line 2: unknown button a"},
        {"frame 3 pad 0 attach xbox\nframe 4 pad 0 axis leftx 40000", "line 2: expected an axis value -32768..32767"},
        {"frame 3 pad 0 hat 0 16", "line 1: expected a hat H and bits 0..15"},
        {"frame 3 pad 0 jump", "line 1: unknown pad action jump"},
        {"frame 3 pad 0 detach\nframe 3 press A", "pad lines cannot share a script with key and mouse lines"},
    };
    for (const auto& c : kCases) EXPECT_EQ(harness::InputScript_Write(c.script, path), c.fault) << c.script;
    // A is held on frames 2 to 4, so frame 5 is the first with it up again. Blank and comment
    // lines add no frames. The recording takes 5146 bytes a block, so six blocks make 30876 bytes.
    EXPECT_EQ(harness::InputScript_Write("# nothing\n\nframe 2 hold A 3\nframe 4 click 5 6\n", path), "");
    EXPECT_EQ(std::filesystem::file_size(path), 6u * 5146) << "frames 1-5, then the unchanged last block";
}

// Polls the pads as the game's actions do each frame: deadzone 0.1 on every connected slot, then
// face button 1 pressed and the left stick beyond half way.
struct PadPoll {
    // pressed is true only on the frame the button goes down, not while it stays held.
    bool connected = false, pressed = false;
    int stick = 0;  // -1 left, 1 right, 0 within half way
};
// Asks about every slot, connected or not, and returns one entry per slot so that the index is the
// slot number. Call it once after each frame, as a press shows for one frame only.
std::vector<PadPoll> PollPads(harness::GameHarness& game) {
    using harness::Value;
    std::vector<PadPoll> polls;
    const double count = game.call("gamepad_get_device_count").Number();
    for (double slot = 0; slot < count; ++slot) {
        PadPoll poll;
        poll.connected = game.call("gamepad_is_connected", {Value::Of(slot)}).Number() != 0;
        if (poll.connected) game.call("gamepad_set_axis_deadzone", {Value::Of(slot), Value::Of(0.1)});
        poll.pressed = game.call("gamepad_button_check_pressed", {Value::Of(slot), Value::Of(32769)}).Number() != 0;
        const double axis = game.call("gamepad_axis_value", {Value::Of(slot), Value::Of(32785)}).Number();
        // A value of exactly half way counts as 0. The scripted 30000 is about 0.92 of the full
        // range, so it gives 1, and -30000 gives -1.
        poll.stick = axis > 0.5 ? 1 : axis < -0.5 ? -1 : 0;
        polls.push_back(poll);
    }
    return polls;
}

TEST(GameHarnessTest, ScriptedPadsArePolledFrameByFrame) {
    // Script lines need not be in frame order: the one for frame 7 stands before the one for frame
    // 6.
    harness::GameHarness game{harness::Options(WriteCounterGame(), "frame 2 pad 0 attach xbox\n"
                                                                    "frame 2 pad 1 attach generic\n"
                                                                    "frame 4 pad 0 hold a 3\n"
                                                                    "frame 5 pad 0 axis leftx 30000\n"
                                                                    "frame 7 pad 0 axis leftx -30000\n"
                                                                    "frame 6 pad 1 hold 2 2\n"
                                                                    "frame 9 pad 0 detach\n")};
    ASSERT_TRUE(game.boot());
    // One row per frame, without gaps, since the loop runs a single frame for each row. The xbox
    // button is held on frames 4 to 6 but counts as pressed on 4 alone, while the generic button
    // is checked as held and so is true on both 6 and 7. After the detach on frame 9 the stick
    // reads 0 again.
    const struct {
        int frame;
        bool xboxConnected, xboxPressed;
        int xboxStick;
        bool genericConnected, genericHeld;
    } kFrames[] = {
        {1, false, false, 0, false, false}, {2, true, false, 0, true, false}, {3, true, false, 0, true, false},
        {4, true, true, 0, true, false},    {5, true, false, 1, true, false}, {6, true, false, 1, true, true},
        {7, true, false, -1, true, true},   {8, true, false, -1, true, false}, {9, false, false, 0, true, false},
    };
    for (const auto& f : kFrames) {
        ASSERT_EQ(game.run(1), 1);
        const std::vector<PadPoll> polls = PollPads(game);
        // Fatal, because the checks below index the list up to slot 11.
        ASSERT_EQ(polls.size(), 12u);
        EXPECT_EQ(polls[0].connected, f.xboxConnected) << "frame " << f.frame;
        EXPECT_EQ(polls[0].pressed, f.xboxPressed) << "frame " << f.frame;
        EXPECT_EQ(polls[0].stick, f.xboxStick) << "frame " << f.frame;
        // The script's pad 1 is polled at slot 4: the generic pad does not take the slot next to
        // the xbox pad at 0.
        EXPECT_EQ(polls[4].connected, f.genericConnected) << "frame " << f.frame;
        EXPECT_EQ(game.call("gamepad_button_check", {harness::Value::Of(4), harness::Value::Of(2)}).Number() != 0,
                  f.genericHeld)
            << "frame " << f.frame;
        for (size_t slot : {1u, 2u, 3u, 5u, 11u}) EXPECT_FALSE(polls[slot].connected) << slot;
    }
}

}  // namespace
