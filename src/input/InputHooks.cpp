/*
 * Takes key, character, mouse, wheel and touch events as they arrive and gathers them in the
 * pending part of IO_State. Held flags follow the latest event, while released and wheel flags are
 * only set here and not cleared, so that short actions are not lost between frames. Keys go
 * through the key map first, and keys, buttons or devices out of range are dropped. Touch
 * positions skip the pending state and apply at once.
 */
#include "input/InputHooks.h"

#include "debug/overlay/DebugOverlay.h"
#include "input/InputState.h"
#include "input/TouchContacts.h"

#include <cstring>

namespace {

constexpr uint32_t kBackspace = 8;

bool IsButton(int32_t button) { return button >= 1 && button <= IO_BUTTON_COUNT; }

}  // namespace

void IO_OnKeyDown(int32_t key, bool repeat) {
    const int32_t k = IO_MapKey(key);
    if (k < 0 || k >= IO_KEY_COUNT) return;
    PendingInput& p = IO_State.pending;
    // One earlier key is kept: 65 down, then 66 down, and releasing 66 makes 65 the current key
    // again.
    p.previousKey = p.key;
    p.key = p.lastKey = uint32_t(k);
    if (p.held[k] != 1 && !repeat) p.pressed[k] = 1;
    p.held[k] = 1;
}

void IO_OnKeyUp(int32_t key) {
    const int32_t k = IO_MapKey(key);
    if (k < 0 || k >= IO_KEY_COUNT) return;
    PendingInput& p = IO_State.pending;
    if (p.key == uint32_t(k)) {
        // The key held before comes back when it is still down.
        const bool previousHeld = p.previousKey < uint32_t(IO_KEY_COUNT) && p.held[p.previousKey];
        p.key = previousHeld && p.previousKey != uint32_t(k) ? p.previousKey : 0;
    }
    p.held[k] = 0;
    // Pressed stays: a key down and up between two frames reads pressed and released.
    p.released[k] = 1;
}

void IO_OnChar(uint32_t code) {
    DebugOverlay_AddInputCharacter(code);
    PendingInput& p = IO_State.pending;
    p.lastChar = int32_t(code);
    if (p.textLength >= IO_TEXT_MAX - 1) {
        // A full text starts again from its last character.
        const uint32_t last = p.text[p.textLength - 1];
        std::memset(p.text, 0, sizeof p.text);
        p.text[0] = last;
        p.textLength = 1;
    }
    // Backspace on a text of 3 characters sets the length to 2, and the zero written at the end
    // cuts the third; an empty text stays empty. Other codes below 32 add nothing.
    if (code == kBackspace) {
        int32_t length = 0;
        while (length < IO_TEXT_MAX && p.text[length]) ++length;
        if (length > 0) p.textLength = length - 1;
    } else if (code >= 32) {
        p.text[p.textLength++] = code;
    }
    p.text[p.textLength] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!IsButton(button)) return;
    PendingInput& p = IO_State.pending;
    const int32_t b = button - 1;
    p.lastButton = p.button = uint32_t(button);
    if (p.buttonHeld[b] == 0) p.buttonPressed[b] = 1;
    p.buttonHeld[b] = 1;
    // Gestures see the left button as contact 0.
    if (button == 1) TouchContact_SetMouse(true, x, y);
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    if (!IsButton(button)) return;
    PendingInput& p = IO_State.pending;
    const int32_t b = button - 1;
    // Unlike keys, no earlier button comes back.
    p.button = 0;
    p.buttonHeld[b] = 0;
    // A click within one frame shows only as released.
    p.buttonPressed[b] = 0;
    p.buttonReleased[b] = 1;
    if (button == 1) TouchContact_SetMouse(false, x, y);
}

void IO_OnMouseMove(int32_t x, int32_t y) {
    IO_State.pending.mouseX = x;
    IO_State.pending.mouseY = y;
}

void IO_OnTouch(int32_t device, int32_t x, int32_t y, bool down) {
    if (device < 0 || device >= IO_DEVICE_COUNT) return;
    IO_State.mouse.x[device] = x;
    IO_State.mouse.y[device] = y;
    // The whole word is replaced, so a lift leaves 0.
    IO_State.pending.contact[device] = down ? uint32_t(TOUCH_WORD_BUTTON1) : 0u;
}

// A flag, not a count: several notches in one frame read as one.
void IO_OnWheelUp() { IO_State.pending.wheelUp = 1; }
void IO_OnWheelDown() { IO_State.pending.wheelDown = 1; }
