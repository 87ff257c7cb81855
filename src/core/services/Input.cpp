/*
 * Keeps the keyboard and mouse state in one record, s_input, which the window's message handlers
 * write and the getters read. A key press updates both the table of held keys and the current key,
 * while typed characters arrive separately and build up the keyboard string. The mouse position
 * comes from button messages and again from the window's state in IO_Update. Nothing here takes a
 * lock.
 */
#include "core/services/Input.h"

#include "core/frame/Window.h"
#include "runtime/values/UTF8.h"

#include <array>

namespace {

constexpr int32_t kKeyCount = 256;
constexpr size_t kKeyboardStringMax = 1024;
constexpr int32_t kBackspace = 8;

// The state of keyboard and mouse (device 0) as the window's messages left it.
struct InputState {
    std::array<bool, kKeyCount> keyDown{};
    int32_t key = 0;
    int32_t lastKey = 0;
    int32_t lastChar = 0;
    std::string keyboardString;
    int32_t mouseX = 0, mouseY = 0;
    int32_t mouseButton = 0;
    int32_t mouseLastButton = 0;
};
InputState s_input;

bool IsButton(int32_t button) { return button >= 1 && button <= 5; }
bool IsDevice(int32_t device) { return device >= 0 && device <= 9; }

// The typed text counted in characters, not bytes.
void TrimKeyboardString() {
    std::string& text = s_input.keyboardString;
    // Skips at most 1024 whole characters to find the byte where the text must end, so a
    // multi-byte character is not split. When the text is full, the newest character is the one
    // cut off.
    const size_t at = size_t(UTF8_SkipChars(text.c_str(), kKeyboardStringMax) - text.c_str());
    if (at < text.size()) text.resize(at);
}

}  // namespace

void IO_OnKeyDown(int32_t key, uint32_t, bool) {
    if (key < 0 || key >= kKeyCount) return;
    s_input.keyDown[size_t(key)] = true;
    s_input.key = key;
    s_input.lastKey = key;
}

void IO_OnKeyUp(int32_t key, uint32_t) {
    if (key < 0 || key >= kKeyCount) return;
    s_input.keyDown[size_t(key)] = false;
    // Any release clears the current key, even with another key held: press 65, press 66, release
    // 66 leaves key at 0 while IO_KeyDown(65) is still true. lastKey keeps 66.
    s_input.key = 0;
}

void IO_OnChar(uint32_t code) {
    s_input.lastChar = int32_t(code);
    std::string& text = s_input.keyboardString;
    // Removes one whole character: for "é" (bytes C3 A9) the loop drops the continuation byte A9
    // and the final pop drops the lead byte C3. An empty text stays empty.
    if (code == uint32_t(kBackspace)) {
        while (!text.empty() && UTF8_IsContinuation(uint8_t(text.back()))) text.pop_back();
        if (!text.empty()) text.pop_back();
        return;
    }
    // Control codes such as Tab (9) and Enter (13) are remembered in lastChar above but do not
    // enter the text.
    if (code < 0x20) return;
    // Four bytes hold the longest UTF-8 sequence; the distance from encoded to end is the length
    // written.
    char encoded[4];
    char* end = encoded;
    UTF8_EncodeChar(end, code);
    text.append(encoded, size_t(end - encoded));
    TrimKeyboardString();
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    // The position is taken even when the button number is out of range and the rest is ignored.
    IO_SetMousePosition(0, x, y);
    if (!IsButton(button)) return;
    s_input.mouseButton = button;
    s_input.mouseLastButton = button;
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    IO_SetMousePosition(0, x, y);
    // Only the current button's release counts: press 1, press 2, release 1 leaves button 2
    // current.
    if (IsButton(button) && s_input.mouseButton == button) s_input.mouseButton = 0;
}

bool IO_OnWheelUp(int32_t, int32_t, uint32_t) { return true; }
bool IO_OnWheelDown(int32_t, int32_t, uint32_t) { return true; }

// Lets go of the keys but keeps the last key, the last character and the typed text, which
// IO_Clear also resets.
void IO_ClearKeyboard() {
    s_input.keyDown.fill(false);
    s_input.key = 0;
}

void IO_Clear() {
    // The position is carried over the reset, since a fresh InputState would put the mouse at 0,
    // 0.
    const int32_t mouseX = s_input.mouseX, mouseY = s_input.mouseY;
    s_input = InputState();
    s_input.mouseX = mouseX;
    s_input.mouseY = mouseY;
}

void IO_ClearMouseButtons(int32_t device) {
    if (device == 0) s_input.mouseButton = 0;
}

void IO_SetMousePosition(int32_t device, int32_t x, int32_t y) {
    if (device != 0) return;
    s_input.mouseX = x;
    s_input.mouseY = y;
}

bool IO_KeyDown(int32_t key) { return key >= 0 && key < kKeyCount && s_input.keyDown[size_t(key)]; }

// The mouse is polled: device 0 takes the window's last mouse position.
void IO_Update() { IO_SetMousePosition(0, Window_State.mouseX, Window_State.mouseY); }
void IO_KeyboardEvents() {}
void IO_MouseEvents() {}

double IO_GetMouseX(int32_t device) { return device == 0 ? s_input.mouseX : 0; }
double IO_GetMouseY(int32_t device) { return device == 0 ? s_input.mouseY : 0; }
int32_t IO_GetMouseButton(int32_t device) { return device == 0 ? s_input.mouseButton : 0; }
int32_t IO_GetMouseLastButton(int32_t device) { return device == 0 ? s_input.mouseLastButton : 0; }

void IO_SetMouseButton(int32_t button, int32_t device) {
    if (IsButton(button) && IsDevice(device) && device == 0) s_input.mouseButton = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (IsButton(button) && IsDevice(device) && device == 0) s_input.mouseLastButton = button;
}

int32_t IO_GetKey() { return s_input.key; }
int32_t IO_GetLastKey() { return s_input.lastKey; }

void IO_SetKey(int32_t key) {
    if (key >= 0 && key < kKeyCount) s_input.key = key;
}

void IO_SetLastKey(int32_t key) { s_input.lastKey = key; }
int32_t IO_GetLastChar() { return s_input.lastChar; }
void IO_SetLastChar(int8_t character) { s_input.lastChar = character; }
// The reference is to the live text, which changes with the next typed character; copy it to keep
// it.
const std::string& IO_GetKeyboardString() { return s_input.keyboardString; }

void IO_SetKeyboardString(const char* text) {
    s_input.keyboardString = text ? text : "";
    TrimKeyboardString();
}
