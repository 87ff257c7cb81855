/*
 * Checks the conversion of binary input recordings back into text scripts of frame lines.
 * Recordings come from two sources: a script written out by the harness, which should come back
 * unchanged or in a normalised form, and blocks encoded from hand-set input states, for input that
 * a script cannot express or that the converter must refuse. Both go through a temporary file and
 * end in a comparison of script text, notes and fault message. The length limit is tested by
 * feeding blocks straight to the converter. The hand-set states live in the global IO_State, so
 * each must be encoded before the next one is begun.
 */
#include "leveltools/RecordScript.h"

#include "input/InputState.h"
#include "input/RecordFile.h"
#include "leveltools/ScriptFormat.h"
#include "support/InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A letter's key code is its capital's character code.
constexpr int kKeyA = 'A', kKeyD = 'D';

// The running test's name goes in front, so tests using the same file name do not overwrite each
// other's files. It must be called from inside a test: current_test_info() is null elsewhere.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name))
        .string();
}

// A refusal shows as ok being false with the reason in fault. Notes can accompany a successful
// conversion and tell what was left out or altered.
struct Converted {
    bool ok = false;
    std::string script, fault;
    std::vector<std::string> notes;
};

Converted ConvertFile(const std::string& path) {
    Converted out;
    out.ok = leveltools::RecordScript_ConvertFile(path, &out.script, &out.notes, &out.fault);
    return out;
}

// The script's record file, as the harness and "runner -playback" read it, converted back.
Converted RoundTrip(const std::string& script, const std::string& tail = "") {
    const std::string path = TempPath("script.rec");
    // A non-fatal check, because the ASSERT macros return without a value and so cannot be used in
    // a function that returns one.
    EXPECT_EQ(harness::InputScript_Write(script, path), "");
    // Append mode keeps the blocks already written and puts the tail after them.
    if (!tail.empty()) std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    return ConvertFile(path);
}

TEST(RecordScript, ScriptsComeBackFromTheirRecordFiles) {
    // Expected text differs where several scripts mean the same input. Keys of one frame come out
    // in code order, so D (68) precedes W (87). Moves at frames 5 and 6 collapse into one mouse
    // line at frame 9, where A goes down, with the last position, 11 12.
    const struct {
        const char* name;
        const char* script;
        const char* expected;  // null: the script itself
    } kCases[] = {
        {"a held key and a click", "frame 4 hold D 400\nframe 10 click 30 330\n", nullptr},
        {"the mouse where a key goes down", "frame 3 hold A 5\nframe 3 mouse 100 200\n", nullptr},
        {"a drag and a one-frame press", "frame 2 drag 5 6 10\nframe 7 press VK_SPACE\n", nullptr},
        {"a key pressed again as it is let go", "frame 1 hold VK_LEFT 3\nframe 4 press VK_LEFT\n", nullptr},
        {"keys of one frame by code", "frame 5 hold W 2\nframe 5 hold D 10\n", "frame 5 hold D 10\nframe 5 hold W 2\n"},
        {"no mouse line where it has not moved", "frame 2 click 40 50\nframe 6 press R\nframe 9 press 7\n", nullptr},
        {"a click right after a click", "frame 2 click 1 2\nframe 3 click 1 2\n", nullptr},
        {"a move only where something goes down", "frame 5 mouse 10 10\nframe 6 mouse 11 12\nframe 9 press A\n",
         "frame 9 press A\nframe 9 mouse 11 12\n"},
        {"a move while the button is down", "frame 2 drag 10 10 20\nframe 8 mouse 70 80\nframe 9 hold VK_F12 2\n",
         "frame 2 drag 10 10 20\nframe 9 hold VK_F12 2\nframe 9 mouse 70 80\n"},
    };
    for (const auto& c : kCases) {
        const Converted back = RoundTrip(c.script);
        ASSERT_TRUE(back.ok) << c.name << ": " << back.fault;
        EXPECT_EQ(back.script, c.expected ? c.expected : c.script) << c.name;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(back.notes.empty()) << c.name << ": " << back.notes.front();
        // What the converter writes plays as it reads.
        EXPECT_EQ(RoundTrip(back.script).script, back.script) << c.name;
    }
}

TEST(RecordScript, EveryKeyAScriptNamesComesBackByThatName) {
    std::string script;
    // Each key gets a frame of its own, so the order of the lines does not depend on key codes.
    int frame = 1;
    for (const auto& key : leveltools::kScriptKeyNames) script += "frame " + std::to_string(frame++) + " press " + key.name + "\n";
    for (const char* name : {"A", "Z", "0", "9"}) script += "frame " + std::to_string(frame++) + " press " + name + "\n";
    EXPECT_EQ(RoundTrip(script).script, script);
}

// Record blocks made from input states, as the runner writes them.
class Blocks {
public:
    // Puts back the global state copied at construction, so later tests do not inherit this one's
    // input.
    ~Blocks() { IO_State = saved_; }
    // The reference is to the global itself: the next call clears what it points at, so Keep must
    // come first.
    InputState& Next() {
        IO_State = InputState();
        return IO_State;
    }
    void Keep() {
        std::vector<uint8_t> block(RECORD_FILE_BLOCK_SIZE);
        RecordFile_Encode(block.data());
        bytes_.insert(bytes_.end(), block.begin(), block.end());
    }
    std::string Write() {
        const std::string path = TempPath("blocks.rec");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
        return path;
    }

private:
    InputState saved_ = IO_State;
    std::vector<uint8_t> bytes_;
};

TEST(RecordScript, InputNoScriptCanSayIsNotedAndLeftOut) {
    Blocks blocks;
    // Frame 1: the left shift key by its side code, the right button, the wheel and a tap of A that
    // went down and up within the frame.
    InputState& first = blocks.Next();
    first.keyboard.held[160] = first.keyboard.pressed[160] = 1;
    first.mouse.pressed[0][1] = first.mouse.held[0][1] = 1;
    first.mouse.wheelUp[0] = 1;
    // The held flag stays 0, so the tap shows only in the pressed and released flags. It still
    // becomes a one-frame press, with a note.
    first.keyboard.pressed[kKeyA] = first.keyboard.released[kKeyA] = 1;
    blocks.Keep();
    blocks.Next();
    blocks.Keep();
    const Converted out = ConvertFile(blocks.Write());
    ASSERT_TRUE(out.ok) << out.fault;
    EXPECT_EQ(out.script, "frame 1 press A\n");
    const std::vector<std::string> expected = {
        "key 160 has no name in scripts: its 1 press(es) are left out",
        "1 press(es) of the other mouse buttons are left out",
        "1 turn(s) of the mouse wheel are left out",
        "1 key or button press(es) let go within their frame are held for one frame, the first on frame 1",
    };
    EXPECT_EQ(out.notes, expected);
}

TEST(RecordScript, RefusesWhatIsNoRecordingAScriptCanHold) {
    const std::string empty = TempPath("empty.rec");
    // Opening the stream is what creates the file, with no bytes in it.
    std::ofstream(empty, std::ios::binary).flush();
    EXPECT_FALSE(ConvertFile(empty).ok);
    EXPECT_EQ(ConvertFile(empty).fault, "holds no whole frame (a frame is 5146 bytes)");
    EXPECT_EQ(ConvertFile(std::filesystem::temp_directory_path().string()).fault, "is not a plain file");
    EXPECT_FALSE(ConvertFile(TempPath("missing.rec")).ok);

    Blocks blocks;
    blocks.Next().mouse.x[0] = 100001;
    blocks.Keep();
    EXPECT_EQ(ConvertFile(blocks.Write()).fault, "frame 1: the mouse at 100001 0 is farther out than a script places it");

    // One frame past the longest script, fed block by block rather than written out (185 MB).
    leveltools::RecordScript converter;
    const std::vector<uint8_t> quiet(RECORD_FILE_BLOCK_SIZE);
    std::string fault;
    // Frames 0 to 35999 make 36000 accepted blocks; the next call is the 36001st and must fail.
    for (int32_t frame = 0; frame < leveltools::kScriptMaxFrames; ++frame) ASSERT_TRUE(converter.AddFrame(quiet.data(), &fault));
    EXPECT_FALSE(converter.AddFrame(quiet.data(), &fault));
    EXPECT_EQ(fault, "the recording is longer than a script runs (36000 frames)");
}

TEST(RecordScript, ALastBlockCutShortEndsTheScriptAsItEndsPlayback) {
    // The 100 extra bytes fall short of the 5146 a frame takes, so they add a note and no input.
    const Converted out = RoundTrip("frame 2 hold D 3\n", std::string(100, '\x01'));
    ASSERT_TRUE(out.ok) << out.fault;
    EXPECT_EQ(out.script, "frame 2 hold D 3\n");
    // Fatal, since the next line indexes the first note.
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_EQ(out.notes[0], "the last 100 bytes are less than a frame: playback stops before them, and so does the script");
}

TEST(RecordScript, KeysStillDownAtTheEndAreLetGoAfterTheLastFrame) {
    Blocks blocks;
    for (int frame = 1; frame <= 3; ++frame) {
        InputState& state = blocks.Next();
        state.keyboard.held[kKeyD] = 1;
        // Pressed is set only on the frame where the key goes down, held on each frame it stays
        // down. No frame records a release: D is down for frames 1 to 3, giving a hold of 3, and
        // the button for frames 2 and 3, giving a drag of 2.
        state.keyboard.pressed[kKeyD] = frame == 1;
        state.mouse.held[0][0] = frame >= 2;
        state.mouse.pressed[0][0] = frame == 2;
        state.mouse.x[0] = 7;
        state.mouse.y[0] = 8;
        blocks.Keep();
    }
    const Converted out = ConvertFile(blocks.Write());
    EXPECT_EQ(out.script, "frame 1 hold D 3\nframe 1 mouse 7 8\nframe 2 drag 7 8 2\n");
}

}  // namespace
