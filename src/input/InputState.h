#pragma once

#include <cstdint>
#include <cstring>

// The keyboard and mouse state that scripts and the event passes read during a frame, and the
// pending copy that the window procedure writes between frames. Keys are virtual-key codes 0-255;
// mouse buttons 1-5 are stored at index button - 1; device 0 is the system mouse, devices 1-9
// touch contacts. Main thread only: the pending/current split keeps a frame's view stable while
// messages arrive.

inline constexpr int32_t IO_KEY_COUNT = 256;
inline constexpr int32_t IO_DEVICE_COUNT = 10;
inline constexpr int32_t IO_BUTTON_COUNT = 5;
// Characters of the typed text; one more element holds the terminating zero.
inline constexpr int32_t IO_TEXT_MAX = 1024;

// The per-key passes test keys in runs of this many: a run whose flags are all zero has nothing to
// do, and on most frames no key is down at all.
inline constexpr int32_t IO_KEY_RUN = 8;
static_assert(IO_KEY_COUNT % IO_KEY_RUN == 0);
// The IO_KEY_RUN flags from `flags` as one word: zero when none of them is set.
inline uint64_t IO_KeyRun(const uint8_t* flags) {
    uint64_t run;
    std::memcpy(&run, flags, sizeof run);
    return run;
}

// The state of the frame, as scripts read it.
struct KeyboardState {
    uint8_t held[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];   // went down this frame
    uint8_t released[IO_KEY_COUNT];  // went up this frame
    uint32_t key;                    // the key held now, 0 for none
    uint32_t lastKey;
    int32_t lastChar;
    uint32_t text[IO_TEXT_MAX + 1];  // code points, zero-terminated
    // Nothing live sets these: recordings carry them and the keyboard pass ORs them in.
    uint8_t anyPressed, anyReleased, anyHeld;
    int32_t keyMap[IO_KEY_COUNT];
};

// Every device's buttons, wheel and position, device-major like the record file lays them out.
struct MouseDeviceState {
    uint32_t lastButton[IO_DEVICE_COUNT];
    uint32_t button[IO_DEVICE_COUNT];
    uint8_t held[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t released[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t pressed[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t wheelUp[IO_DEVICE_COUNT], wheelDown[IO_DEVICE_COUNT];
    int32_t x[IO_DEVICE_COUNT], y[IO_DEVICE_COUNT];  // window client pixels
    int32_t cursorX, cursorY;                         // screen position, read every poll
    // Device 0's position as the poll read it, kept apart from x[0] and y[0], which playback
    // overwrites: the debug overlay follows the real mouse.
    int32_t device0X, device0Y;
};

// Bits of a touch contact word: its buttons 1 and 2 held.
enum TouchWordBits : uint32_t {
    TOUCH_WORD_BUTTON1 = 0x1,
    TOUCH_WORD_BUTTON2 = 0x2,
};

// What the window procedure's hooks write; the poll turns it into the frame's state.
struct PendingInput {
    uint8_t held[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];
    uint8_t released[IO_KEY_COUNT];
    uint32_t key, lastKey;
    uint32_t previousKey;  // the key that was held before the last one went down
    int32_t lastChar;
    uint32_t text[IO_TEXT_MAX + 1];
    int32_t textLength;
    // Device 0 only.
    uint8_t buttonHeld[IO_BUTTON_COUNT], buttonPressed[IO_BUTTON_COUNT], buttonReleased[IO_BUTTON_COUNT];
    uint32_t button, lastButton;
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;
    // Devices 1-9 (device 0's word is written but its buttons come from the mouse messages): the
    // touch contact's buttons as the window procedure last set them, and as the last poll saw them.
    uint32_t contact[IO_DEVICE_COUNT];
    uint32_t contactAtPoll[IO_DEVICE_COUNT];
    // Set at start: the first poll seeds the pending side from the current one.
    bool seed;
};

struct InputState {
    KeyboardState keyboard;
    MouseDeviceState mouse;
    PendingInput pending;
};

// Owned by this module; the hooks, the poll, the record file and the recorder write it.
extern InputState IO_State;

// Readers give 0 and writers do nothing for a key outside 0-255, a button outside 1-5 or a device
// outside 0-9.
int32_t IO_KeyDown(int32_t key);
int32_t IO_KeyPressed(int32_t key);
int32_t IO_KeyReleased(int32_t key);
// Held, pressed and released of the key, current and pending.
void IO_ClearKey(int32_t key);
int32_t IO_ButtonDown(int32_t button, int32_t device);
int32_t IO_ButtonPressed(int32_t button, int32_t device);
int32_t IO_ButtonReleased(int32_t button, int32_t device);
// Held, pressed and released of the button; for device 0 the pending copy too.
void IO_ClearButton(int32_t button, int32_t device);
// The device's buttons, last button and wheel; for device 0 the pending copy too.
void IO_ClearDevice(int32_t device);
int32_t IO_WheelUp(int32_t device);
int32_t IO_WheelDown(int32_t device);

// keyboard_key: the setter keeps the old value for 256 or more and writes the current copy only,
// so the next poll brings the pending key back.
uint32_t IO_GetKey();
void IO_SetKey(uint32_t key);
// keyboard_lastkey: the setter writes both copies and lets go of the pending key.
uint32_t IO_GetLastKey();
void IO_SetLastKey(uint32_t key);
// keyboard_lastchar: the setter takes a signed byte, sign-extended, into both copies.
int32_t IO_GetLastChar();
void IO_SetLastChar(int8_t character);
// mouse_button and mouse_lastbutton of a device; values outside 1-5 are ignored.
uint32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);
uint32_t IO_GetLastButton(int32_t device);
void IO_SetLastButton(int32_t device, int32_t button);
// The key map; a key above 255 maps to itself.
int32_t IO_MapKey(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t target);
// Every key is reported as itself again.
void IO_ResetKeyMap();

// The typed text as UTF-8 in a buffer of this module, valid until the next call. The buffer holds
// four bytes per character, so no text of 1024 characters can overflow it.
const char* IO_GetKeyString();
// Decodes at most 1024 characters of the UTF-8 text (null is empty) into both copies.
void IO_SetKeyString(const char* text);

// Device's position in room coordinates (the window position while no room exists); 0 outside 0-9.
int32_t IO_GetMouseX(int32_t device);
int32_t IO_GetMouseY(int32_t device);
// Device's position in window client pixels as the last poll took it; 0 outside 0-9.
int32_t IO_GetWindowMouseX(int32_t device);
int32_t IO_GetWindowMouseY(int32_t device);

// Every key (current and pending, with the typed text, the last key and character and the any-key
// flags) and device 0's mouse state become empty.
void IO_Clear();
// As IO_Clear for keys, keeping the typed text.
void IO_ClearKeys();
