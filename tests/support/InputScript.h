#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Scripted input: a text of lines such as "frame 12 hold VK_RIGHT 30" or "frame 40 click 400 300",
// written as the record file that "-playback" reads. The same file drives the in-process harness
// and a runner started with -playback, so both see the same keys on the same frames.
//
//   frame F hold KEY N    KEY goes down on frame F and up on frame F + N (N at least 1)
//   frame F press KEY     the same as hold KEY 1
//   frame F mouse X Y     the mouse moves to window pixel (X, Y) on frame F and stays there
//   frame F click X Y     the mouse moves there; the left button goes down on F and up on F + 1
//   frame F drag X Y N    the same, with the left button up on F + N; "mouse" lines move it meanwhile
//   frame F display X Y   the cursor on the desktop moves to display pixel (X, Y) on F and stays there
//
//   frame F pad P attach xbox|generic   virtual controller P (0-15) is plugged in on frame F
//   frame F pad P detach                 and unplugged
//   frame F pad P hold BUTTON N          BUTTON goes down on F and up on F + N
//   frame F pad P axis AXIS V            the axis moves to V (-32768..32767) on F and stays there
//   frame F pad P hat H BITS             hat H takes the bits (1 up, 2 right, 4 down, 8 left)
//
// Frames count from 1, the first frame that runs after start-up. KEY is a VK_ name, a letter or
// a digit. BUTTON and AXIS are numbers, or on an "xbox" pad the game-controller names (a, b, x, y,
// back, start, leftshoulder, dpup ...; leftx, lefty, rightx, righty, lefttrigger, righttrigger). A
// trigger is released at -32768. Blank lines and lines starting with '#' are skipped.
//
// Pad lines do not go into the record file: the harness applies them in-process before each
// frame's poll. A played-back record file stops all live input, pads included, so a script holds
// either key and mouse lines or pad lines.
namespace harness {

struct PadAction {
    enum Kind { ATTACH_XBOX, ATTACH_GENERIC, DETACH, BUTTON, AXIS, HAT };
    int32_t frame = 0;
    int32_t pad = 0;
    Kind kind = DETACH;
    int32_t index = 0;
    int32_t value = 0;
};

// Writes the record file of the script's key and mouse lines to the path, and hands its pad lines
// back in frame order. Returns an empty text on success, else the first fault as "line L: what".
// No file is written for a script of pad lines only.
std::string InputScript_Write(const std::string& script, const std::string& path, std::vector<PadAction>* pads = nullptr);

// The script with every frame number moved by the offset: a script whose frames count from some
// moment (a room's entry) made into one that counts from start-up. Comments and blank lines stay.
// Returns an empty text with the fault as "line L: what" when a line does not start "frame F" or
// a frame would fall below 1.
std::string InputScript_Shift(const std::string& script, int32_t offset, std::string* fault);

// The script cut off after frame `last`, for scripts played one after another: its lines after that
// frame are dropped, and a key, button or drag held past it goes up on the frame after, so that it
// neither cuts short nor outlasts what the next script holds. Lines that do not start "frame F" stay.
std::string InputScript_Until(const std::string& script, int32_t last);

// Writes the input of a run back as a script, frame by frame from the input state the frame read:
// the keys that have a name in scripts as hold lines, the left mouse button as click and drag
// lines, and every move of the mouse as a mouse line. Played back, the script gives each frame the
// same named keys, left button and mouse position. Keys without a name and the other buttons are
// left out, each noted once in a comment.
class InputScriptRecorder {
public:
    // Reads the state of the frame that just ran; the first call is frame 1.
    void AddFrame();
    // The lines so far in frame order, keys and button still down held to the last frame.
    std::string Text() const;

private:
    struct Line {
        int32_t frame;
        std::string text;
    };
    int32_t frame_ = 0;
    std::map<int32_t, int32_t> keysDown_;  // key to the frame it went down
    int32_t buttonDown_ = 0;               // the frame the left button went down, 0 when up
    int32_t buttonX_ = 0, buttonY_ = 0;
    bool moved_ = false;                   // the mouse has a position in the lines
    int32_t mouseX_ = 0, mouseY_ = 0;
    std::vector<Line> lines_;
    std::map<std::string, bool> unnamed_;  // what the lines leave out
};

}  // namespace harness
