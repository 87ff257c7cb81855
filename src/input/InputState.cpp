/*
 * Holds the input state and gives checked access to it. Readers return the frame's copy, while the
 * message hooks write the pending copy, which the poll lays over the frame's. A setter or clear
 * that has to outlast the next poll therefore writes both; where a pending value exists, a write
 * to the frame's copy alone is undone. Pending buttons and wheel exist for device 0 only, and
 * touch devices get their buttons from contact words.
 */
#include "input/InputState.h"

#include "core/rooms/RoomTransitions.h"
#include "input/ViewPorts.h"
#include "runtime/values/UTF8.h"

#include <cstring>

// Static storage starts as all zero: no text and nothing held. The key map is zero too and sends
// every key to 0 until IO_ResetKeyMap has run.
InputState IO_State;

namespace {

bool IsKey(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }
bool IsButton(int32_t button) { return button >= 1 && button <= IO_BUTTON_COUNT; }
bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }

// Four bytes per character and the terminator.
char s_keyString[IO_TEXT_MAX * 4 + 1];

void ClearButtons(int32_t device) {
    MouseDeviceState& m = IO_State.mouse;
    std::memset(m.held[device], 0, sizeof m.held[device]);
    std::memset(m.pressed[device], 0, sizeof m.pressed[device]);
    std::memset(m.released[device], 0, sizeof m.released[device]);
}

// Both copies are cleared together, since the next poll would otherwise bring a pending held key
// back. The typed text is left to IO_Clear, and the key map stays.
void ClearKeyTables() {
    KeyboardState& k = IO_State.keyboard;
    PendingInput& p = IO_State.pending;
    std::memset(k.held, 0, sizeof k.held);
    std::memset(k.pressed, 0, sizeof k.pressed);
    std::memset(k.released, 0, sizeof k.released);
    std::memset(p.held, 0, sizeof p.held);
    std::memset(p.pressed, 0, sizeof p.pressed);
    std::memset(p.released, 0, sizeof p.released);
    k.key = k.lastKey = 0;
    k.lastChar = 0;
    k.anyPressed = k.anyReleased = k.anyHeld = 0;
    p.key = p.lastKey = p.previousKey = 0;
    p.lastChar = 0;
}

}  // namespace

int32_t IO_KeyDown(int32_t key) { return IsKey(key) ? IO_State.keyboard.held[key] : 0; }
int32_t IO_KeyPressed(int32_t key) { return IsKey(key) ? IO_State.keyboard.pressed[key] : 0; }
int32_t IO_KeyReleased(int32_t key) { return IsKey(key) ? IO_State.keyboard.released[key] : 0; }

void IO_ClearKey(int32_t key) {
    if (!IsKey(key)) return;
    KeyboardState& k = IO_State.keyboard;
    PendingInput& p = IO_State.pending;
    k.held[key] = k.pressed[key] = k.released[key] = 0;
    p.held[key] = p.pressed[key] = p.released[key] = 0;
}

int32_t IO_ButtonDown(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) ? IO_State.mouse.held[device][button - 1] : 0;
}
int32_t IO_ButtonPressed(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) ? IO_State.mouse.pressed[device][button - 1] : 0;
}
int32_t IO_ButtonReleased(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) ? IO_State.mouse.released[device][button - 1] : 0;
}

void IO_ClearButton(int32_t button, int32_t device) {
    if (!IsButton(button) || !IsDevice(device)) return;
    const int32_t b = button - 1;
    MouseDeviceState& m = IO_State.mouse;
    m.held[device][b] = m.pressed[device][b] = m.released[device][b] = 0;
    // A touch contact that is still down reads as held again after the next poll, which rebuilds
    // held from the contact word; pressed returns only if the word's bit has changed.
    if (device != 0) return;
    PendingInput& p = IO_State.pending;
    p.buttonHeld[b] = p.buttonPressed[b] = p.buttonReleased[b] = 0;
}

void IO_ClearDevice(int32_t device) {
    if (!IsDevice(device)) return;
    MouseDeviceState& m = IO_State.mouse;
    m.lastButton[device] = m.button[device] = 0;
    ClearButtons(device);
    m.wheelUp[device] = m.wheelDown[device] = 0;
    if (device != 0) return;
    PendingInput& p = IO_State.pending;
    p.lastButton = p.button = 0;
    std::memset(p.buttonHeld, 0, sizeof p.buttonHeld);
    std::memset(p.buttonPressed, 0, sizeof p.buttonPressed);
    std::memset(p.buttonReleased, 0, sizeof p.buttonReleased);
    p.wheelUp = p.wheelDown = 0;
}

int32_t IO_WheelUp(int32_t device) { return IsDevice(device) ? IO_State.mouse.wheelUp[device] : 0; }
int32_t IO_WheelDown(int32_t device) { return IsDevice(device) ? IO_State.mouse.wheelDown[device] : 0; }

uint32_t IO_GetKey() { return IO_State.keyboard.key; }

void IO_SetKey(uint32_t key) {
    if (key < uint32_t(IO_KEY_COUNT)) IO_State.keyboard.key = key;
}

uint32_t IO_GetLastKey() { return IO_State.keyboard.lastKey; }

// Takes any value, unlike IO_SetKey. The frame's own key stays until the next poll copies the
// pending 0 over it.
void IO_SetLastKey(uint32_t key) {
    IO_State.keyboard.lastKey = IO_State.pending.lastKey = key;
    IO_State.pending.key = 0;
}

int32_t IO_GetLastChar() { return IO_State.keyboard.lastChar; }

void IO_SetLastChar(int8_t character) { IO_State.keyboard.lastChar = IO_State.pending.lastChar = character; }

uint32_t IO_GetMouseButton(int32_t device) { return IsDevice(device) ? IO_State.mouse.button[device] : 0; }

// For device 0 the next poll puts the pending button back; for devices 1-9 the poll leaves this
// value alone. 0 is refused, so only IO_ClearDevice empties it here. IO_SetLastButton works the
// same way.
void IO_SetMouseButton(int32_t device, int32_t button) {
    if (IsDevice(device) && IsButton(button)) IO_State.mouse.button[device] = uint32_t(button);
}

uint32_t IO_GetLastButton(int32_t device) { return IsDevice(device) ? IO_State.mouse.lastButton[device] : 0; }

void IO_SetLastButton(int32_t device, int32_t button) {
    if (IsDevice(device) && IsButton(button)) IO_State.mouse.lastButton[device] = uint32_t(button);
}

// Looks up one step only: with 65 mapped to 66 and 66 to 67, key 65 gives 66.
int32_t IO_MapKey(int32_t key) { return IsKey(key) ? IO_State.keyboard.keyMap[key] : key; }

void IO_ResetKeyMap() {
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) IO_State.keyboard.keyMap[key] = key;
}

void IO_SetKeyMap(int32_t key, int32_t target) {
    if (IsKey(key)) IO_State.keyboard.keyMap[key] = target;
}

const char* IO_GetKeyString() {
    char* cursor = s_keyString;
    // The encoder moves the cursor past the bytes it wrote. The loop relies on a zero in the text,
    // at index 1024 at the latest.
    for (const uint32_t* code = IO_State.keyboard.text; *code; ++code) UTF8_EncodeChar(cursor, *code);
    *cursor = '\0';
    return s_keyString;
}

void IO_SetKeyString(const char* text) {
    KeyboardState& k = IO_State.keyboard;
    PendingInput& p = IO_State.pending;
    int32_t count = 0;
    if (text) {
        while (count < IO_TEXT_MAX && *text) {
            const int32_t code = UTF8_DecodeChar(text);
            // A stored 0 would end the text, so nothing after it is taken.
            if (code == 0) break;
            k.text[count++] = uint32_t(code);
        }
    }
    // Clears the old tail and sets the terminator: after 3 characters 1022 elements are cleared,
    // after 1024 just the last one.
    std::memset(k.text + count, 0, sizeof(uint32_t) * size_t(IO_TEXT_MAX + 1 - count));
    std::memcpy(p.text, k.text, sizeof p.text);
    p.textLength = count;
}

int32_t IO_GetMouseX(int32_t device) {
    if (!IsDevice(device)) return 0;
    if (!Run_Room) return IO_State.mouse.x[device];
    int32_t x, y;
    // The conversion takes a whole point, so y goes in and comes out although only x is wanted.
    IO_WindowToRoom(IO_State.mouse.x[device], IO_State.mouse.y[device], &x, &y);
    return x;
}

int32_t IO_GetMouseY(int32_t device) {
    if (!IsDevice(device)) return 0;
    if (!Run_Room) return IO_State.mouse.y[device];
    int32_t x, y;
    IO_WindowToRoom(IO_State.mouse.x[device], IO_State.mouse.y[device], &x, &y);
    return y;
}

// While the recorder plays back a mouse, these give the recorded position and not the real
// pointer's.
int32_t IO_GetWindowMouseX(int32_t device) { return IsDevice(device) ? IO_State.mouse.x[device] : 0; }
int32_t IO_GetWindowMouseY(int32_t device) { return IsDevice(device) ? IO_State.mouse.y[device] : 0; }

void IO_Clear() {
    ClearKeyTables();
    std::memset(IO_State.keyboard.text, 0, sizeof IO_State.keyboard.text);
    std::memset(IO_State.pending.text, 0, sizeof IO_State.pending.text);
    IO_State.pending.textLength = 0;
    // Touch devices keep their buttons, and no position or key mapping is reset.
    IO_ClearDevice(0);
}

void IO_ClearKeys() { ClearKeyTables(); }
