/*
 * Parses script text into per-frame changes and pad actions, replays the changes through the
 * global IO_State to encode one record block per frame, and also edits script text by frame and
 * turns observed input back into text. InputScript_Write parses every line before it touches
 * IO_State or the file, so a faulty script leaves both alone. The shift and cut functions work on
 * the text and check little more than the frame number, leaving the rest of a line to the parser.
 * The recorder goes the other way: AddFrame gathers changes frame by frame and Text sorts them
 * into script order.
 */
#include "support/InputScript.h"

#include "input/InputState.h"
#include "input/RecordFile.h"
#include "leveltools/ScriptFormat.h"
#include "platform/gamepad/VirtualPads.h"

#include <charconv>
#include <cctype>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace harness {

namespace {

// Longest script the harness accepts, in frames.
constexpr int32_t kMaxFrames = leveltools::kScriptMaxFrames;

// The name table is tried first, then a single letter or digit, upper-cased so that "a" and "A"
// both give 65. Anything else gives -1, which the caller tests as below zero.
int32_t KeyCode(const std::string& name) {
    for (const auto& key : leveltools::kScriptKeyNames) {
        if (name == key.name) return key.code;
    }
    // The cast matters because isalnum and toupper are undefined for a negative char.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return std::toupper(static_cast<unsigned char>(name[0]));
    }
    return -1;
}

// What the script makes of one frame.
struct Frame {
    // Key codes, as lists because several keys can change on one frame.
    std::vector<int32_t> down, up;
    // x, y and cursorX, cursorY count only when moves or cursorMoves is set; otherwise the earlier
    // position stays.
    bool buttonDown = false, buttonUp = false, moves = false, cursorMoves = false;
    int32_t x = 0, y = 0, cursorX = 0, cursorY = 0;
};

// Reads into a wider type so that a value outside int32_t meets the range test before it is
// narrowed. On failure the target keeps its value. Reading stops at the first character that is no
// digit, so "5x" gives 5 and leaves "x" for the next read.
bool ReadNumber(std::istringstream& words, int32_t low, int32_t high, int32_t* number) {
    long long value = 0;
    if (!(words >> value) || value < low || value > high) return false;
    *number = int32_t(value);
    return true;
}

// Virtual controllers a script may name at once.
constexpr int32_t kMaxPads = 16;

// A button or axis: a number, or on an Xbox pad its game-controller name.
int32_t PadInput(const std::string& word, bool xbox, int32_t (*byName)(const char*)) {
    std::istringstream number(word);
    int32_t index = -1;
    // The eof test makes the whole word count as a number: "12" is index 12, while "3a" falls
    // through to the name lookup. A number outside 0..255 is refused without trying it as a name.
    if (number >> index && number.eof()) return index >= 0 && index < 256 ? index : -1;
    return xbox ? byName(word.c_str()) : -1;
}

// The rest of a "frame F pad P ..." line; empty text when it is sound.
std::string ReadPadLine(std::istringstream& words, int32_t frame, std::map<int32_t, bool>& xboxPads,
                        std::vector<PadAction>& pads) {
    PadAction action;
    action.frame = frame;
    std::string verb, word;
    if (!ReadNumber(words, 0, kMaxPads - 1, &action.pad) || !(words >> verb)) return "expected \"pad P ACTION ...\"";
    // A pad with no attach line above this one is entered as generic, so it takes only numbers.
    // What counts is the order of the lines in the text, not their frames.
    const bool xbox = xboxPads[action.pad];
    if (verb == "attach") {
        if (!(words >> word) || (word != "xbox" && word != "generic")) return "expected xbox or generic";
        action.kind = word == "xbox" ? PadAction::ATTACH_XBOX : PadAction::ATTACH_GENERIC;
        xboxPads[action.pad] = word == "xbox";
    } else if (verb == "detach") {
        action.kind = PadAction::DETACH;
    } else if (verb == "hold") {
        int32_t length = 0;
        action.kind = PadAction::BUTTON;
        if (!(words >> word) || (action.index = PadInput(word, xbox, platform::VirtualPad_XboxButton)) < 0)
            return "unknown button " + word;
        if (!ReadNumber(words, 1, kMaxFrames, &length)) return "no hold length";
        action.value = 1;
        // A hold becomes two actions. The press is stored here, then the same action is turned
        // into the release and stored by the push at the end: "frame 10 pad 0 hold 3 5" gives
        // button 3 value 1 on frame 10 and value 0 on frame 15.
        pads.push_back(action);
        action.frame = frame + length;
        action.value = 0;
    } else if (verb == "axis") {
        action.kind = PadAction::AXIS;
        if (!(words >> word) || (action.index = PadInput(word, xbox, platform::VirtualPad_XboxAxis)) < 0)
            return "unknown axis " + word;
        if (!ReadNumber(words, -32768, 32767, &action.value)) return "expected an axis value -32768..32767";
    } else if (verb == "hat") {
        action.kind = PadAction::HAT;
        if (!ReadNumber(words, 0, 255, &action.index) || !ReadNumber(words, 0, 15, &action.value))
            return "expected a hat H and bits 0..15";
    } else {
        return "unknown pad action " + verb;
    }
    pads.push_back(action);
    return "";
}

}  // namespace

std::string InputScript_Write(const std::string& script, const std::string& path, std::vector<PadAction>* padsOut) {
    std::vector<PadAction> pads;
    std::map<int32_t, bool> xboxPads;
    bool keysOrMouse = false;
    std::vector<Frame> frames;
    // Grows the list on demand and returns a reference, which a later call for a higher frame can
    // invalidate.
    auto at = [&](int32_t frame) -> Frame& {
        if (size_t(frame) >= frames.size()) frames.resize(size_t(frame) + 1);
        return frames[size_t(frame)];
    };
    std::istringstream lines(script);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        std::istringstream words(line);
        std::string word, action;
        if (!(words >> word) || word[0] == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        int32_t frame = 0;
        if (word != "frame" || !ReadNumber(words, 1, kMaxFrames, &frame) || !(words >> action)) {
            return where + "expected \"frame F ACTION ...\"";
        }
        if (action == "pad") {
            const std::string fault = ReadPadLine(words, frame, xboxPads, pads);
            if (!fault.empty()) return where + fault;
        } else if (action == "hold" || action == "press") {
            std::string name;
            int32_t length = 1;
            if (!(words >> name)) return where + "no key";
            const int32_t key = KeyCode(name);
            if (key < 0) return where + "unknown key " + name;
            // Only "hold" reads a length; "press" keeps the 1 set above.
            if (action == "hold" && !ReadNumber(words, 1, kMaxFrames, &length)) return where + "no hold length";
            // "frame 12 hold VK_RIGHT 30" goes into down of frame 12 and up of frame 42.
            at(frame).down.push_back(key);
            at(frame + length).up.push_back(key);
        } else if (action == "mouse" || action == "click" || action == "drag") {
            Frame& f = at(frame);
            if (!ReadNumber(words, -100000, 100000, &f.x) || !ReadNumber(words, -100000, 100000, &f.y)) {
                return where + "expected a position X Y";
            }
            f.moves = true;
            int32_t length = 1;
            if (action == "drag" && !ReadNumber(words, 1, kMaxFrames, &length)) return where + "no drag length";
            if (action != "mouse") {
                f.buttonDown = true;
                // This call may resize frames and leave f dangling, so everything written through
                // f has to come before it.
                at(frame + length).buttonUp = true;
            }
        } else if (action == "display") {
            Frame& f = at(frame);
            if (!ReadNumber(words, -100000, 100000, &f.cursorX) || !ReadNumber(words, -100000, 100000, &f.cursorY)) {
                return where + "expected a position X Y";
            }
            f.cursorMoves = true;
        } else {
            return where + "unknown action " + action;
        }
        // Each action has read just the words it needs, so a word left over is a fault. This also
        // catches the tail of a number such as "5x".
        if (words >> word) return where + "unexpected \"" + word + "\"";
        keysOrMouse = keysOrMouse || action != "pad";
    }
    if (keysOrMouse && !pads.empty()) return "pad lines cannot share a script with key and mouse lines";
    // The stable sort keeps actions of one frame in text order, so an attach written above a
    // button on the same frame still comes first.
    std::stable_sort(pads.begin(), pads.end(), [](const PadAction& a, const PadAction& b) { return a.frame < b.frame; });
    if (padsOut) *padsOut = pads;
    // A script with nothing but comments and blank lines also ends here, without a file.
    if (!keysOrMouse) return "";

    // Each frame's block is the state the frame reads: keys held since their press, and the
    // press and release flags only on the frame of the change. A last block without changes
    // follows, because the state of the file's last block stays once playback ends.
    if (!frames.empty()) frames.emplace_back();
    // RecordFile_Encode is given only the output block, so the state travels through the global.
    // It starts out fresh to keep the caller's input out of the file, and the caller's state is
    // put back after the loop.
    const InputState saved = IO_State;
    IO_State = InputState();
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> block(RECORD_FILE_BLOCK_SIZE);
    // Frames count from 1, so frames[0] stays unused and the first block is frame 1. A lone "frame
    // 12 press A" fills indices up to 13, the closing block makes 14, and 14 blocks are written.
    for (size_t f = 1; f < frames.size(); ++f) {
        KeyboardState& keyboard = IO_State.keyboard;
        MouseDeviceState& mouse = IO_State.mouse;
        std::memset(keyboard.pressed, 0, sizeof keyboard.pressed);
        std::memset(keyboard.released, 0, sizeof keyboard.released);
        std::memset(mouse.pressed, 0, sizeof mouse.pressed);
        std::memset(mouse.released, 0, sizeof mouse.released);
        // Releases come before presses, so a key released and pressed again on one frame ends up
        // held with both flags set. Copying held into released means a key that is already up gets
        // no release flag, as with the later end of two overlapping holds.
        for (int32_t key : frames[f].up) {
            keyboard.released[key] = keyboard.held[key];
            keyboard.held[key] = 0;
        }
        for (int32_t key : frames[f].down) {
            keyboard.pressed[key] = 1;
            keyboard.held[key] = 1;
            keyboard.lastKey = uint32_t(key);
        }
        keyboard.key = 0;
        // The last match wins, so key is the highest code held, or 0 when no key is down.
        for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
            if (keyboard.held[key]) keyboard.key = uint32_t(key);
        }
        if (frames[f].moves) {
            mouse.x[0] = frames[f].x;
            mouse.y[0] = frames[f].y;
        }
        if (frames[f].cursorMoves) {
            mouse.cursorX = frames[f].cursorX;
            mouse.cursorY = frames[f].cursorY;
        }
        // Same order as for the keys: a release and a new press on one frame leave the button
        // held.
        if (frames[f].buttonUp) {
            mouse.released[0][0] = mouse.held[0][0];
            mouse.held[0][0] = 0;
        }
        if (frames[f].buttonDown) {
            mouse.pressed[0][0] = 1;
            mouse.held[0][0] = 1;
            mouse.lastButton[0] = 1;
        }
        mouse.button[0] = mouse.held[0][0] ? 1 : 0;
        RecordFile_Encode(block.data());
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    IO_State = saved;
    // A failed open leaves the stream in a failed state, so the one test after the write covers it
    // too.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file ? std::string() : "cannot write " + path;
}

std::string InputScript_Shift(const std::string& script, int32_t offset, std::string* fault) {
    std::istringstream lines(script);
    std::string shifted;
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        std::istringstream words(line);
        std::string word;
        int32_t frame = 0;
        if (!(words >> word) || word[0] == '#') {
            shifted += line + "\n";
            continue;
        }
        if (word != "frame" || !ReadNumber(words, 1, kMaxFrames, &frame) || frame + offset < 1) {
            *fault = "line " + std::to_string(lineNumber) + ": expected \"frame F ...\" with F + " + std::to_string(offset) +
                     " at least 1";
            return std::string();
        }
        // The remainder keeps its leading space and spacing, so none is added below: with offset
        // 30, "frame 12 hold A 5" becomes "frame 42 hold A 5".
        std::string rest;
        std::getline(words, rest);
        shifted += "frame " + std::to_string(frame + offset) + rest + "\n";
    }
    // An empty script also gives an empty result, so the cleared fault is what tells success from
    // failure.
    fault->clear();
    return shifted;
}

std::string InputScript_Until(const std::string& script, int32_t last) {
    std::istringstream lines(script);
    std::string cut;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        int32_t frame = 0;
        if (tokens.size() < 3 || tokens[0] != "frame" || std::from_chars(tokens[1].data(), tokens[1].data() + tokens[1].size(), frame).ec != std::errc()) {
            cut += line + "\n";
            continue;
        }
        // "press" and "click" lines that pass this test need no cutting, since they release by
        // last + 1 anyway.
        if (frame > last) continue;
        // Holds, drags and pad holds end with their length.
        const bool lasts = tokens[2] == "hold" || tokens[2] == "drag" || (tokens[2] == "pad" && tokens.size() > 4 && tokens[4] == "hold");
        int32_t length = 0;
        // The length is the last word of all three forms. With last 40, "frame 30 hold A 20" would
        // release on frame 50, so its length becomes 11 and it releases on 41. Lines that end in
        // time keep their original spacing.
        if (lasts && std::from_chars(tokens.back().data(), tokens.back().data() + tokens.back().size(), length).ec == std::errc() &&
            frame + length > last + 1) {
            tokens.back() = std::to_string(last + 1 - frame);
            line.clear();
            for (const std::string& token : tokens) line += (line.empty() ? "" : " ") + token;
        }
        cut += line + "\n";
    }
    return cut;
}

void InputScriptRecorder::AddFrame() {
    ++frame_;
    const KeyboardState& keyboard = IO_State.keyboard;
    const MouseDeviceState& mouse = IO_State.mouse;
    // Compares held with keysDown_ instead of using the press flags. A key first seen held on
    // frame 12 and first seen up on 42 yields "hold KEY 30" at frame 12.
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        const auto down = keysDown_.find(key);
        if (keyboard.held[key] && down == keysDown_.end()) {
            if (leveltools::ScriptKeyName(key).empty()) {
                // An unnamed key never enters keysDown_, so it comes here on every frame it is
                // held; the map keeps one entry per text.
                unnamed_["key " + std::to_string(key)] = true;
            } else {
                keysDown_[key] = frame_;
            }
        } else if (!keyboard.held[key] && down != keysDown_.end()) {
            lines_.push_back({down->second, "hold " + leveltools::ScriptKeyName(key) + " " + std::to_string(frame_ - down->second)});
            keysDown_.erase(down);
        }
    }
    for (int32_t button = 1; button < IO_BUTTON_COUNT; ++button) {
        if (mouse.held[0][button]) unnamed_["mouse button " + std::to_string(button + 1)] = true;
    }
    const int32_t x = mouse.x[0], y = mouse.y[0];
    const bool held = mouse.held[0][0] != 0;
    // Frames count from 1, which leaves 0 free to mean that the button is up.
    if (held && buttonDown_ == 0) {
        // The click or drag line moves the mouse there.
        buttonDown_ = frame_;
        // Updating mouseX_ and mouseY_ as well keeps a later frame at the same spot from adding a
        // needless mouse line.
        buttonX_ = mouseX_ = x;
        buttonY_ = mouseY_ = y;
        return;
    }
    if (!held && buttonDown_ != 0) {
        const int32_t length = frame_ - buttonDown_;
        const std::string at = std::to_string(buttonX_) + " " + std::to_string(buttonY_);
        // Added on release but dated to the press, so lines_ is not in frame order; Text sorts it.
        lines_.push_back({buttonDown_, length == 1 ? "click " + at : "drag " + at + " " + std::to_string(length)});
        buttonDown_ = 0;
    }
    if (x != mouseX_ || y != mouseY_) {
        lines_.push_back({frame_, "mouse " + std::to_string(x) + " " + std::to_string(y)});
        mouseX_ = x;
        mouseY_ = y;
    }
}

std::string InputScriptRecorder::Text() const {
    // Works on a copy, so the unfinished holds added below stay out of lines_ and recording can go
    // on afterwards.
    std::vector<Line> lines = lines_;
    // What is still down stays down through the last frame.
    for (const auto& [key, down] : keysDown_) lines.push_back({down, "hold " + leveltools::ScriptKeyName(key) + " " + std::to_string(frame_ + 1 - down)});
    // A button down since frame 12 with frame 20 the last one gives length 9, a release on frame
    // 21.
    if (buttonDown_ != 0) {
        lines.push_back({buttonDown_, "drag " + std::to_string(buttonX_) + " " + std::to_string(buttonY_) + " " +
                                          std::to_string(frame_ + 1 - buttonDown_)});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.frame < b.frame; });
    std::string text;
    // The leading '#' makes the script reader skip these notes.
    for (const auto& [what, noted] : unnamed_) text += "# left out: " + what + "\n";
    for (const Line& line : lines) text += "frame " + std::to_string(line.frame) + " " + line.text + "\n";
    return text;
}

}  // namespace harness
