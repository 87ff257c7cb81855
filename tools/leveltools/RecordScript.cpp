/*
 * Turns the input state of successive frames into script lines by tracking the frame on which each
 * key and the left button went down. A held key or button gets its line only when it ends, dated
 * back to its start, so lines gather out of order until Finish closes what is still down and sorts
 * them. RecordScript_ConvertFile drives this: it feeds every block to AddFrame in file order, then
 * calls Finish and Notes. Frames count from 1, which leaves 0 free to mean "up".
 */
#include "leveltools/RecordScript.h"

#include "input/InputState.h"
#include "input/RecordFormat.h"
#include "leveltools/ScriptFormat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace leveltools {

namespace {

using namespace record_block;
static_assert(kButtonPressed + IO_DEVICE_COUNT * IO_BUTTON_COUNT == kWheelUp, "a flag per device and button");
// keyDownSince_ has 256 entries and the key loops run to IO_KEY_COUNT, so the two have to agree.
static_assert(IO_KEY_COUNT == 256, "a flag per key code");

// A frame's mouse line comes after its key lines.
constexpr int32_t kMouseOrder = IO_KEY_COUNT;

// Copied bytewise because a block is a plain byte array with no promise of alignment for an
// int32_t.
int32_t Word(const uint8_t* block, int32_t offset) {
    int32_t value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

std::string Position(int32_t x, int32_t y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

// The end is the first frame on which the key no longer counts as held: down on frame 10 and ended
// at 13 gives "hold" with length 3, on frame 10. The key must have a name, which both callers
// check.
void RecordScript::EndHold(int32_t key, int32_t end) {
    const int32_t since = keyDownSince_[key], length = end - since;
    const std::string name = ScriptKeyName(key);
    AddLine(since, key, length == 1 ? "press " + name : "hold " + name + " " + std::to_string(length));
    keyDownSince_[key] = 0;
}

// Writes the position stored when the button went down, not the one where it was let go.
void RecordScript::EndButton(int32_t end) {
    const int32_t length = end - buttonDownSince_;
    AddLine(buttonDownSince_, kMouseOrder,
            length == 1 ? "click " + Position(buttonX_, buttonY_) : "drag " + Position(buttonX_, buttonY_) + " " + std::to_string(length));
    buttonDownSince_ = 0;
}

bool RecordScript::AddFrame(const uint8_t* block, std::string* fault) {
    if (frame_ >= kScriptMaxFrames) {
        *fault = "the recording is longer than a script runs (" + std::to_string(kScriptMaxFrames) + " frames)";
        return false;
    }
    const int32_t frame = ++frame_;
    const int32_t x = Word(block, kMouseX), y = Word(block, kMouseY);
    // Widened to 64 bits first, since the absolute value of the lowest int32_t does not fit in 32.
    if (std::abs(int64_t(x)) > kScriptMaxPosition || std::abs(int64_t(y)) > kScriptMaxPosition) {
        *fault = "frame " + std::to_string(frame) + ": the mouse at " + Position(x, y) + " is farther out than a script places it";
        return false;
    }
    bool keyWentDown = false;
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        const bool held = block[kKeyHeld + key] != 0, pressed = block[kKeyPressed + key] != 0;
        const bool named = !ScriptKeyName(key).empty();
        // A reference, so that when EndHold clears the entry, the check further down sees 0 and
        // can start a new hold on this same frame.
        int32_t& since = keyDownSince_[key];
        // Let go, or let go and pressed again since the last frame.
        if (since != 0 && (!held || pressed)) {
            if (named) {
                EndHold(key, frame);
            } else {
                since = 0;
            }
        }
        // The held flag alone starts a hold, so a key already down in the first block counts from
        // frame 1.
        if (held && since == 0) {
            since = frame;
        } else if (!held && pressed && named) {
            AddLine(frame, key, "press " + ScriptKeyName(key));
            tapFrames_.push_back(frame);
        }
        // True only on the frame a press begins, so a long hold of an unnamed key is counted once.
        if (since == frame || (!held && pressed)) {
            keyWentDown = keyWentDown || named;
            if (!named) ++unnamedKeys_[key];
        }
    }
    const bool held = block[kButtonHeld] != 0, pressed = block[kButtonPressed] != 0;
    // Has to come before buttonX_ and buttonY_ are overwritten below, as the line being closed
    // still needs the old position.
    if (buttonDownSince_ != 0 && (!held || pressed)) EndButton(frame);
    bool clicked = true;
    if (held && buttonDownSince_ == 0) {
        buttonDownSince_ = frame;
        buttonX_ = x;
        buttonY_ = y;
    } else if (!held && pressed) {
        AddLine(frame, kMouseOrder, "click " + Position(x, y));
        tapFrames_.push_back(frame);
    } else {
        clicked = false;
    }
    // A click or drag line carries its own position, so it only updates where the script's mouse
    // is. A key press adds a "mouse" line if the mouse has moved: with the script's mouse at 0 0,
    // a key at 50 60 writes "mouse 50 60", and another key at the same spot writes nothing.
    if (clicked || (keyWentDown && (x != scriptX_ || y != scriptY_))) {
        if (!clicked) AddLine(frame, kMouseOrder, "mouse " + Position(x, y));
        scriptX_ = x;
        scriptY_ = y;
    }
    // Starts at 1 because button 0 is the one turned into clicks and drags above.
    for (int32_t button = 1; button < IO_BUTTON_COUNT; ++button) otherButtons_ += block[kButtonPressed + button] != 0;
    wheelTurns_ += (block[kWheelUp] != 0) + (block[kWheelDown] != 0);
    return true;
}

std::string RecordScript::Finish() {
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        // The last frame still counts as held: a key down since frame 8 of 10 ends at 11, a length
        // of 3.
        if (keyDownSince_[key] != 0 && !ScriptKeyName(key).empty()) EndHold(key, frame_ + 1);
        keyDownSince_[key] = 0;
    }
    if (buttonDownSince_ != 0) EndButton(frame_ + 1);
    // A hold from frame 5 to 20 is added after a press on frame 12, yet has to stand before it in
    // the script.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const Line& a, const Line& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
    std::string script;
    for (const Line& line : lines_) script += "frame " + std::to_string(line.frame) + " " + line.text + "\n";
    return script;
}

std::vector<std::string> RecordScript::Notes() const {
    std::vector<std::string> notes;
    for (const auto& [key, presses] : unnamedKeys_) {
        notes.push_back("key " + std::to_string(key) + " has no name in scripts: its " + std::to_string(presses) +
                        " press(es) are left out");
    }
    if (otherButtons_ > 0) notes.push_back(std::to_string(otherButtons_) + " press(es) of the other mouse buttons are left out");
    if (wheelTurns_ > 0) notes.push_back(std::to_string(wheelTurns_) + " turn(s) of the mouse wheel are left out");
    if (!tapFrames_.empty()) {
        // AddFrame appends these in frame order, so the front is the earliest.
        notes.push_back(std::to_string(tapFrames_.size()) + " key or button press(es) let go within their frame are held for " +
                        "one frame, the first on frame " + std::to_string(tapFrames_.front()));
    }
    return notes;
}

bool RecordScript_ConvertFile(const std::string& path, std::string* script, std::vector<std::string>* notes,
                              std::string* fault) {
    RecordFileReader reader;
    switch (reader.OpenFile(path.c_str())) {
    case RecordFileReader::Open::Opened: break;
    case RecordFileReader::Open::NotAFile: *fault = "is not a plain file"; return false;
    case RecordFileReader::Open::CannotOpen: *fault = reader.error(); return false;
    }
    const int64_t blocks = reader.blocks();
    if (blocks == 0) {
        *fault = "holds no whole frame (a frame is " + std::to_string(RECORD_FILE_BLOCK_SIZE) + " bytes)";
        return false;
    }
    // Checked before reading so that the message can give the file's full length.
    if (blocks > kScriptMaxFrames) {
        *fault = "holds " + std::to_string(blocks) + " frames, more than a script runs (" + std::to_string(kScriptMaxFrames) + ")";
        return false;
    }
    RecordScript converter;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    for (int64_t b = 0; b < blocks; ++b) {
        if (!reader.Next(block)) {
            *fault = "was cut short while it was read";
            return false;
        }
        // On a fault here the script and notes of the caller are left untouched, as both are
        // assigned only after the loop.
        if (!converter.AddFrame(block, fault)) return false;
    }
    *script = converter.Finish();
    *notes = converter.Notes();
    // Comes after the assignment of the notes, which would otherwise replace this one.
    if (reader.rest() != 0) {
        notes->push_back("the last " + std::to_string(reader.rest()) +
                         " bytes are less than a frame: playback stops before them, and so does the script");
    }
    return true;
}

}  // namespace leveltools
