#pragma once

#include <cstdint>

// The overlay's names for the keys it hears, from the virtual-key codes of the keyboard state.
enum class OverlayKey : uint8_t {
    None,
    Backspace, Tab, Enter, Pause, Escape, Space, PageUp, PageDown, End, Home,
    LeftArrow, UpArrow, RightArrow, DownArrow, PrintScreen, Insert, Delete,
    Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    LeftSuper, RightSuper,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadMultiply, KeypadAdd, KeypadSubtract, KeypadDecimal, KeypadDivide,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Semicolon, Equal, Comma, Minus, Period, Slash, GraveAccent, LeftBracket, Backslash, RightBracket, Apostrophe,
};

// The key of a virtual-key code 0-255. The generic Shift, Ctrl and Alt codes, the lock keys, the
// applications key, the keypad separator and every code without a key of its own give None.
OverlayKey DebugOverlay_MapKey(int32_t code);

// The virtual-key code of an overlay key; -1 for None.
int32_t DebugOverlay_KeyCode(OverlayKey key);
