#pragma once

#include <cstdint>
#include <string>

// What an input script can say (the harness reads it): the key names it knows, the longest run it
// takes and the farthest mouse position. Letters and digits name themselves.
namespace leveltools {

struct ScriptKeyName {
    const char* name;
    int32_t code;
};

inline constexpr ScriptKeyName kScriptKeyNames[] = {
    {"VK_BACKSPACE", 8}, {"VK_TAB", 9},    {"VK_ENTER", 13},    {"VK_SHIFT", 16},   {"VK_CONTROL", 17},
    {"VK_ALT", 18},      {"VK_ESCAPE", 27}, {"VK_SPACE", 32},   {"VK_PAGEUP", 33},  {"VK_PAGEDOWN", 34},
    {"VK_END", 35},      {"VK_HOME", 36},   {"VK_LEFT", 37},    {"VK_UP", 38},      {"VK_RIGHT", 39},
    {"VK_DOWN", 40},     {"VK_DELETE", 46}, {"VK_F1", 112},     {"VK_F2", 113},     {"VK_F3", 114},
    {"VK_F4", 115},      {"VK_F5", 116},    {"VK_F6", 117},     {"VK_F7", 118},     {"VK_F8", 119},
    {"VK_F9", 120},      {"VK_F10", 121},   {"VK_F11", 122},    {"VK_F12", 123},
};

// Frames of the longest script, and the longest hold: ten minutes of play.
inline constexpr int32_t kScriptMaxFrames = 60 * 60 * 10;
// The farthest a script places the mouse from the window's corner, either way on either axis.
inline constexpr int32_t kScriptMaxPosition = 100000;

// The script's name of a key code; empty for a key a script cannot name.
inline std::string ScriptKeyName(int32_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, char(code));
    for (const auto& key : kScriptKeyNames) {
        if (key.code == code) return key.name;
    }
    return "";
}

}  // namespace leveltools
