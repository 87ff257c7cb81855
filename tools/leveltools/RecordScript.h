#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Turns a record file, the raw input of every frame that "runner -record" writes, into an input
// script that plays the same run: each key held as one "hold" line (a single frame as "press"),
// each left click as a "click" line ("drag" when the button stays down longer), and the mouse
// position where it counts. The game aims when something is pressed, so the position is written
// on the frames where a key or the button goes down, and only when it has moved since the script
// last placed it; in between the mouse may wander differently, which changes the drawn aiming
// arrow and nothing of the run. Frames count from 1, the file's first block.
namespace leveltools {

class RecordScript {
public:
    // Takes the next frame's block of the record file (RECORD_FILE_BLOCK_SIZE bytes); false with
    // the reason when no script can hold the frame.
    bool AddFrame(const uint8_t* block, std::string* fault);
    // The script of the frames added so far; keys and the button still down are let go after the
    // last frame.
    std::string Finish();
    // What the script leaves out or changes, one line each: keys a script cannot name, the other
    // mouse buttons and the wheel, and a key pressed and let go within one frame (held one frame).
    std::vector<std::string> Notes() const;
    int32_t frames() const { return frame_; }

private:
    struct Line {
        int32_t frame;
        int32_t order;  // within a frame: keys by code, then the mouse
        std::string text;
    };
    void AddLine(int32_t frame, int32_t order, std::string text) { lines_.push_back({frame, order, std::move(text)}); }
    void EndHold(int32_t key, int32_t end);
    void EndButton(int32_t end);

    int32_t frame_ = 0;
    int32_t keyDownSince_[256] = {};  // 0: up
    int32_t buttonDownSince_ = 0, buttonX_ = 0, buttonY_ = 0;
    int32_t scriptX_ = 0, scriptY_ = 0;  // where the script's mouse is
    std::vector<Line> lines_;
    std::map<int32_t, int32_t> unnamedKeys_;  // presses by key code
    int32_t otherButtons_ = 0, wheelTurns_ = 0;
    std::vector<int32_t> tapFrames_;
};

// The script of a record file at the path, with the notes of RecordScript and one for a last
// block cut short (playback stops before it, and so does the script). False with the reason when
// the file cannot be read, holds no whole frame, or is longer than a script can run.
bool RecordScript_ConvertFile(const std::string& path, std::string* script, std::vector<std::string>* notes,
                              std::string* fault);

}  // namespace leveltools
