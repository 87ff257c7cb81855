// The readable name of one binding code for a controller type (1 keyboard and mouse, 0 pad), for
// prompts. Keyboard codes of the digits, the signs after them and the letters are their own
// character; a code without a name gives the empty text.
#include "options/CodeRuns.h"

#include <string>

namespace {

using namespace game;

const CodeRun<const char*> kKeyboardNames[] = {
    {-1, {"No Key"}},
    {1, {"Mouse Left", "Mouse Right", "Mouse Middle", "Mouse Side 1", "Mouse Side 2"}},
    {8, {"Backspace", "Tab"}},
    {13, {"Enter"}},
    {16, {"Left Shift", "Left Ctrl", "Left Alt", "Pause/Break", "CAPS"}},
    {27, {"Esc"}},
    {32, {"Space", "Page Up", "Page Down", "End", "Home", "Left Arrow", "Up Arrow", "Right Arrow", "Down Arrow"}},
    {45, {"Insert", "Delete"}},
    {96, {"Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8",
          "Numpad 9", "Numpad *", "Numpad +"}},
    {109, {"Numpad -", "Numpad .", "Numpad /", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}},
    {144, {"Num Lock", "Scroll Lock"}},
    {161, {"Right Shift"}},
    {163, {"Right Ctrl"}},
    {165, {"Alt Gr"}},
    {186, {";", "=", ",", "-", ".", "/", "`"}},
    {219, {"[", "\\", "]", "'"}},
};

// The negative codes run upward from -32788: right stick up and left, then left stick up and left.
const CodeRun<const char*> kPadNames[] = {
    {32769, {"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Select", "Start", "LS", "RS", "Up", "Down", "Left", "Right",
             "Left Stick: Right", "Left Stick: Down", "Right Stick: Right", "Right Stick: Down"}},
    {-32788, {"Right Stick: Up", "Right Stick: Left", "Left Stick: Up", "Left Stick: Left"}},
    {33000, {"Left Stick", "Right Stick"}},
};

std::string Name(const char* const* name) { return name != nullptr ? *name : ""; }

Value key_to_string(const Script& s) {
    const double code = s.Real(0);
    if (Equal(s.Real(1), 1)) {
        if (GreaterEqual(code, 48) && Less(code, 91)) return s.Call<"chr">(code);
        return Name(FindCode(kKeyboardNames, code));
    }
    if (Equal(s.Real(1), 0)) return Name(FindCode(kPadNames, code));
    return "unknown controller";
}

GAME_SCRIPT_ASSET(key_to_string, GAME_FUNCTION(key_to_string));

}  // namespace
