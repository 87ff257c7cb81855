#include "support/InputScript.h"

#include "input/InputState.h"
#include "input/RecordFile.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace harness {

namespace {

struct KeyName {
    const char* name;
    int32_t code;
};

// The virtual-key names that scripts use; letters and digits stand for themselves.
constexpr KeyName kKeys[] = {
    {"VK_BACKSPACE", 8}, {"VK_TAB", 9},    {"VK_ENTER", 13},    {"VK_SHIFT", 16},   {"VK_CONTROL", 17},
    {"VK_ALT", 18},      {"VK_ESCAPE", 27}, {"VK_SPACE", 32},   {"VK_PAGEUP", 33},  {"VK_PAGEDOWN", 34},
    {"VK_END", 35},      {"VK_HOME", 36},   {"VK_LEFT", 37},    {"VK_UP", 38},      {"VK_RIGHT", 39},
    {"VK_DOWN", 40},     {"VK_DELETE", 46}, {"VK_F1", 112},     {"VK_F2", 113},     {"VK_F3", 114},
    {"VK_F4", 115},
};

// Longest script the harness accepts, in frames: a few minutes of play.
constexpr int32_t kMaxFrames = 60 * 60 * 10;

int32_t KeyCode(const std::string& name) {
    for (const KeyName& key : kKeys) {
        if (name == key.name) return key.code;
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return std::toupper(static_cast<unsigned char>(name[0]));
    }
    return -1;
}

// What the script makes of one frame.
struct Frame {
    std::vector<int32_t> down, up;
    bool buttonDown = false, buttonUp = false, moves = false;
    int32_t x = 0, y = 0;
};

bool ReadNumber(std::istringstream& words, int32_t low, int32_t high, int32_t* number) {
    long long value = 0;
    if (!(words >> value) || value < low || value > high) return false;
    *number = int32_t(value);
    return true;
}

}  // namespace

std::string InputScript_Write(const std::string& script, const std::string& path) {
    std::vector<Frame> frames;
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
        if (action == "hold" || action == "press") {
            std::string name;
            int32_t length = 1;
            if (!(words >> name)) return where + "no key";
            const int32_t key = KeyCode(name);
            if (key < 0) return where + "unknown key " + name;
            if (action == "hold" && !ReadNumber(words, 1, kMaxFrames, &length)) return where + "no hold length";
            at(frame).down.push_back(key);
            at(frame + length).up.push_back(key);
        } else if (action == "mouse" || action == "click") {
            Frame& f = at(frame);
            if (!ReadNumber(words, -100000, 100000, &f.x) || !ReadNumber(words, -100000, 100000, &f.y)) {
                return where + "expected a position X Y";
            }
            f.moves = true;
            if (action == "click") {
                f.buttonDown = true;
                at(frame + 1).buttonUp = true;
            }
        } else {
            return where + "unknown action " + action;
        }
        if (words >> word) return where + "unexpected \"" + word + "\"";
    }

    // Each frame's block is the state the frame reads: keys held since their press, and the
    // press and release flags only on the frame of the change. A last block without changes
    // follows, because the state of the file's last block stays once playback ends.
    if (!frames.empty()) frames.emplace_back();
    const InputState saved = IO_State;
    IO_State = InputState();
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> block(RECORD_FILE_BLOCK_SIZE);
    for (size_t f = 1; f < frames.size(); ++f) {
        KeyboardState& keyboard = IO_State.keyboard;
        MouseDeviceState& mouse = IO_State.mouse;
        std::memset(keyboard.pressed, 0, sizeof keyboard.pressed);
        std::memset(keyboard.released, 0, sizeof keyboard.released);
        std::memset(mouse.pressed, 0, sizeof mouse.pressed);
        std::memset(mouse.released, 0, sizeof mouse.released);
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
        for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
            if (keyboard.held[key]) keyboard.key = uint32_t(key);
        }
        if (frames[f].moves) {
            mouse.x[0] = frames[f].x;
            mouse.y[0] = frames[f].y;
        }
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file ? std::string() : "cannot write " + path;
}

}  // namespace harness
